      *> The comparison program: ZORIVEL's job written in COBOL, for the
      *> lifecycle benchmark only (it is never installed and never
      *> stands in for the module). It fills COMMONMEMORY as the module
      *> does: the five plans built in a staging table and copied entry
      *> by entry, the counts, the eight call detail records and the
      *> trailer; stores 0 into the caller's result and displays the
      *> summary line.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. ZORIVEL.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       COPY COMMONMEMORY.
       01  TARIFF-STAGING-TABLE.
           05  TS-ENTRY OCCURS 5 TIMES.
               10  TS-PLAN-CODE              PIC X(3).
               10  TS-PLAN-NAME              PIC X(8).
               10  TS-VALUE-1                PIC 9(9) COMP.
               10  TS-VALUE-2                PIC 9(4) COMP.
               10  TS-VALUE-3                PIC 9(9) COMP.
               10  TS-VALUE-4                PIC 9(4) COMP.
               10  TS-VALUE-5                PIC 9(4) COMP.
               10  TS-VALUE-6                PIC 9(4) COMP.
               10  TS-VALUE-7                PIC 9(4) COMP.
       01  COPY-INDEX                        PIC 99 COMP VALUE 0.
       01  TRAILER-SOURCE                    PIC 9(4) COMP VALUE 5.
       LINKAGE SECTION.
       01  LS-RESULT                         PIC S9(8) COMP.

       PROCEDURE DIVISION USING LS-RESULT.
           MOVE 0 TO LS-RESULT
           PERFORM BUILD-TARIFFS
           MOVE 5 TO CM-TARIFF-COUNT
           PERFORM VARYING COPY-INDEX FROM 1 BY 1 UNTIL COPY-INDEX > 5
               MOVE TS-ENTRY (COPY-INDEX)
                 TO CM-TARIFF-ENTRY (COPY-INDEX)
           END-PERFORM
           MOVE 8 TO CM-CDR-COUNT
           PERFORM BUILD-CALL-RECORDS
           MOVE TRAILER-SOURCE TO CM-TRAILER-FIELD-1
           MOVE LOW-VALUES TO CM-TRAILER-FIELD-2
           DISPLAY "ZORIVEL: tariff=" CM-TARIFF-COUNT
                   " cdrs=" CM-CDR-COUNT " loaded"
           GOBACK.

       BUILD-TARIFFS.
           MOVE "P01" TO TS-PLAN-CODE (1)
           MOVE "BASIC" TO TS-PLAN-NAME (1)
           MOVE 3000 TO TS-VALUE-1 (1)
           MOVE 20 TO TS-VALUE-2 (1)
           MOVE 6000 TO TS-VALUE-3 (1)
           MOVE 20 TO TS-VALUE-4 (1)
           MOVE 50 TO TS-VALUE-5 (1)
           MOVE 10 TO TS-VALUE-6 (1)
           MOVE 30 TO TS-VALUE-7 (1)
           MOVE "P02" TO TS-PLAN-CODE (2)
           MOVE "BUSINESS" TO TS-PLAN-NAME (2)
           MOVE 8000 TO TS-VALUE-1 (2)
           MOVE 10 TO TS-VALUE-2 (2)
           MOVE 30000 TO TS-VALUE-3 (2)
           MOVE 15 TO TS-VALUE-4 (2)
           MOVE 30 TO TS-VALUE-5 (2)
           MOVE 5 TO TS-VALUE-6 (2)
           MOVE 20 TO TS-VALUE-7 (2)
           MOVE "P03" TO TS-PLAN-CODE (3)
           MOVE "UNLIMIT" TO TS-PLAN-NAME (3)
           MOVE 20000 TO TS-VALUE-1 (3)
           MOVE 5 TO TS-VALUE-2 (3)
           MOVE 120000 TO TS-VALUE-3 (3)
           MOVE 5 TO TS-VALUE-4 (3)
           MOVE 20 TO TS-VALUE-5 (3)
           MOVE 3 TO TS-VALUE-6 (3)
           MOVE 10 TO TS-VALUE-7 (3)
           MOVE "P04" TO TS-PLAN-CODE (4)
           MOVE "DATA" TO TS-PLAN-NAME (4)
           MOVE 5000 TO TS-VALUE-1 (4)
           MOVE 0 TO TS-VALUE-2 (4)
           MOVE 0 TO TS-VALUE-3 (4)
           MOVE 0 TO TS-VALUE-4 (4)
           MOVE 0 TO TS-VALUE-5 (4)
           MOVE 0 TO TS-VALUE-6 (4)
           MOVE 20 TO TS-VALUE-7 (4)
           MOVE "P05" TO TS-PLAN-CODE (5)
           MOVE "CHEAP" TO TS-PLAN-NAME (5)
           MOVE 1000 TO TS-VALUE-1 (5)
           MOVE 30 TO TS-VALUE-2 (5)
           MOVE 1800 TO TS-VALUE-3 (5)
           MOVE 30 TO TS-VALUE-4 (5)
           MOVE 150 TO TS-VALUE-5 (5)
           MOVE 100 TO TS-VALUE-6 (5)
           MOVE 50 TO TS-VALUE-7 (5).

       BUILD-CALL-RECORDS.
           MOVE "CDR0000001" TO CM-CDR-ID (1)
           MOVE "86138001380" TO CM-CALLING-NUMBER (1)
           MOVE "86139009990" TO CM-CALLED-NUMBER (1)
           MOVE "20250601083000" TO CM-START-TIME (1)
           MOVE 120 TO CM-CDR-QUANTITY (1)
           MOVE "01" TO CM-CDR-TYPE (1)
           MOVE "N" TO CM-CDR-FLAG (1)
           MOVE "CDR0000002" TO CM-CDR-ID (2)
           MOVE "86138001380" TO CM-CALLING-NUMBER (2)
           MOVE "86137007770" TO CM-CALLED-NUMBER (2)
           MOVE "20250601084500" TO CM-START-TIME (2)
           MOVE 45 TO CM-CDR-QUANTITY (2)
           MOVE "01" TO CM-CDR-TYPE (2)
           MOVE "N" TO CM-CDR-FLAG (2)
           MOVE "CDR0000003" TO CM-CDR-ID (3)
           MOVE "86138001380" TO CM-CALLING-NUMBER (3)
           MOVE "86136006660" TO CM-CALLED-NUMBER (3)
           MOVE "20250601090000" TO CM-START-TIME (3)
           MOVE 300 TO CM-CDR-QUANTITY (3)
           MOVE "01" TO CM-CDR-TYPE (3)
           MOVE "N" TO CM-CDR-FLAG (3)
           MOVE "CDR0000004" TO CM-CDR-ID (4)
           MOVE "86139002100" TO CM-CALLING-NUMBER (4)
           MOVE "86138001380" TO CM-CALLED-NUMBER (4)
           MOVE "20250601100000" TO CM-START-TIME (4)
           MOVE 600 TO CM-CDR-QUANTITY (4)
           MOVE "01" TO CM-CDR-TYPE (4)
           MOVE "N" TO CM-CDR-FLAG (4)
           MOVE "CDR0000005" TO CM-CDR-ID (5)
           MOVE "86139002100" TO CM-CALLING-NUMBER (5)
           MOVE "86138001380" TO CM-CALLED-NUMBER (5)
           MOVE "20250601110000" TO CM-START-TIME (5)
           MOVE 1 TO CM-CDR-QUANTITY (5)
           MOVE "02" TO CM-CDR-TYPE (5)
           MOVE "N" TO CM-CDR-FLAG (5)
           MOVE "CDR0000006" TO CM-CDR-ID (6)
           MOVE "86137005500" TO CM-CALLING-NUMBER (6)
           MOVE "86139002100" TO CM-CALLED-NUMBER (6)
           MOVE "20250601120000" TO CM-START-TIME (6)
           MOVE 1200 TO CM-CDR-QUANTITY (6)
           MOVE "01" TO CM-CDR-TYPE (6)
           MOVE "Y" TO CM-CDR-FLAG (6)
           MOVE "CDR0000007" TO CM-CDR-ID (7)
           MOVE "86138001380" TO CM-CALLING-NUMBER (7)
           MOVE "86136006660" TO CM-CALLED-NUMBER (7)
           MOVE "20250601130000" TO CM-START-TIME (7)
           MOVE 900 TO CM-CDR-QUANTITY (7)
           MOVE "03" TO CM-CDR-TYPE (7)
           MOVE "N" TO CM-CDR-FLAG (7)
           MOVE "CDR0000008" TO CM-CDR-ID (8)
           MOVE "86137005500" TO CM-CALLING-NUMBER (8)
           MOVE "86135005550" TO CM-CALLED-NUMBER (8)
           MOVE "20250601140000" TO CM-START-TIME (8)
           MOVE 1800 TO CM-CDR-QUANTITY (8)
           MOVE "01" TO CM-CDR-TYPE (8)
           MOVE "N" TO CM-CDR-FLAG (8).
