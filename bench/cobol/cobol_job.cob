      *> The comparison program: ZORIVEL's job written in COBOL, for the
      *> lifecycle benchmark only (it is never installed and never
      *> stands in for the module). It fills COMMONMEMORY as the module
      *> does: the five plans built in a staging table and copied entry
      *> by entry, the counts, the eight call detail records and the
      *> trailer; stores 0 into the caller's result and displays the
      *> summary line. The values are the tests' oracle's: its
      *> BUILD-TARIFFS and BUILD-CALL-RECORDS paragraphs, one MOVE of a
      *> literal per field, are JOBMOVES.cpy, which the build writes from
      *> tests/common/expected_area.cpp.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. ZORIVEL.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       COPY COMMONMEMORY.
       01  TARIFF-STAGING-TABLE.
           05  TS-ENTRY OCCURS 5 TIMES.
               10  TS-PLAN-CODE              PIC X(3).
               10  TS-PLAN-NAME              PIC X(8).
               10  TS-TARIFF-VALUE-1         PIC 9(9) COMP.
               10  TS-TARIFF-VALUE-2         PIC 9(4) COMP.
               10  TS-TARIFF-VALUE-3         PIC 9(9) COMP.
               10  TS-TARIFF-VALUE-4         PIC 9(4) COMP.
               10  TS-TARIFF-VALUE-5         PIC 9(4) COMP.
               10  TS-TARIFF-VALUE-6         PIC 9(4) COMP.
               10  TS-TARIFF-VALUE-7         PIC 9(4) COMP.
       01  COPY-INDEX                        PIC 99 COMP VALUE 0.
       01  TRAILER-SOURCE                    PIC 9(4) COMP VALUE 5.
      *> The counts as the summary line shows them, two digits each
      *> (CM-TARIFF-COUNT and CM-CDR-COUNT, BINARY-CHAR UNSIGNED,
      *> display three).
       01  SHOWN-TARIFF-COUNT                PIC 99.
       01  SHOWN-CDR-COUNT                   PIC 99.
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
           MOVE CM-TARIFF-COUNT TO SHOWN-TARIFF-COUNT
           MOVE CM-CDR-COUNT TO SHOWN-CDR-COUNT
           DISPLAY "ZORIVEL: tariff=" SHOWN-TARIFF-COUNT
                   " cdrs=" SHOWN-CDR-COUNT " loaded"
           GOBACK.

           COPY JOBMOVES.
