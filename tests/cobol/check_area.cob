      *> CHECKAREA: compares every field of COMMONMEMORY, read through
      *> the copybook the way the billing programs read it, with the
      *> image that a call of ZORIVEL leaves, and reports each field
      *> that differs on standard error. Adds the number of differing
      *> fields to its parameter.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. CHECKAREA.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       COPY COMMONMEMORY.

      *> The five tariff plans: code, name, then the seven values
      *> (9, 4, 9, 4, 4, 4 and 4 digits).
       01  EXPECTED-PLANS.
           05  FILLER PIC X(11) VALUE "P01BASIC   ".
           05  FILLER PIC X(38)
               VALUE "00000300000200000060000020005000100030".
           05  FILLER PIC X(11) VALUE "P02BUSINESS".
           05  FILLER PIC X(38)
               VALUE "00000800000100000300000015003000050020".
           05  FILLER PIC X(11) VALUE "P03UNLIMIT ".
           05  FILLER PIC X(38)
               VALUE "00002000000050001200000005002000030010".
           05  FILLER PIC X(11) VALUE "P04DATA    ".
           05  FILLER PIC X(38)
               VALUE "00000500000000000000000000000000000020".
           05  FILLER PIC X(11) VALUE "P05CHEAP   ".
           05  FILLER PIC X(38)
               VALUE "00000100000300000018000030015001000050".
       01  FILLER REDEFINES EXPECTED-PLANS.
           05  EXP-PLAN OCCURS 5 TIMES.
               10  EXP-PLAN-CODE         PIC X(3).
               10  EXP-PLAN-NAME         PIC X(8).
               10  EXP-VALUE-1           PIC 9(9).
               10  EXP-VALUE-2           PIC 9(4).
               10  EXP-VALUE-3           PIC 9(9).
               10  EXP-VALUE-4           PIC 9(4).
               10  EXP-VALUE-5           PIC 9(4).
               10  EXP-VALUE-6           PIC 9(4).
               10  EXP-VALUE-7           PIC 9(4).

      *> The eight call detail records: id, calling and called number,
      *> start time, then quantity (9 digits), type and flag.
       01  EXPECTED-CDRS.
           05  FILLER PIC X(46) VALUE
               "CDR0000001861380013808613900999020250601083000".
           05  FILLER PIC X(12) VALUE "00000012001N".
           05  FILLER PIC X(46) VALUE
               "CDR0000002861380013808613700777020250601084500".
           05  FILLER PIC X(12) VALUE "00000004501N".
           05  FILLER PIC X(46) VALUE
               "CDR0000003861380013808613600666020250601090000".
           05  FILLER PIC X(12) VALUE "00000030001N".
           05  FILLER PIC X(46) VALUE
               "CDR0000004861390021008613800138020250601100000".
           05  FILLER PIC X(12) VALUE "00000060001N".
           05  FILLER PIC X(46) VALUE
               "CDR0000005861390021008613800138020250601110000".
           05  FILLER PIC X(12) VALUE "00000000102N".
           05  FILLER PIC X(46) VALUE
               "CDR0000006861370055008613900210020250601120000".
           05  FILLER PIC X(12) VALUE "00000120001Y".
           05  FILLER PIC X(46) VALUE
               "CDR0000007861380013808613600666020250601130000".
           05  FILLER PIC X(12) VALUE "00000090003N".
           05  FILLER PIC X(46) VALUE
               "CDR0000008861370055008613500555020250601140000".
           05  FILLER PIC X(12) VALUE "00000180001N".
       01  FILLER REDEFINES EXPECTED-CDRS.
           05  EXP-CDR OCCURS 8 TIMES.
               10  EXP-CDR-ID            PIC X(10).
               10  EXP-CALLING-NUMBER    PIC X(11).
               10  EXP-CALLED-NUMBER     PIC X(11).
               10  EXP-START-TIME        PIC X(14).
               10  EXP-CDR-QUANTITY      PIC 9(9).
               10  EXP-CDR-TYPE          PIC X(2).
               10  EXP-CDR-FLAG          PIC X.

       01  WS-I                          PIC 9.
       01  WS-FIELD                      PIC X(24).
       01  WS-GOT                        PIC X(14).
       01  WS-WANT                       PIC X(14).
       01  WS-GOT-N                      PIC 9(9).
       01  WS-WANT-N                     PIC 9(9).

       LINKAGE SECTION.
       01  LS-MISMATCHES                 PIC S9(8) COMP.

       PROCEDURE DIVISION USING LS-MISMATCHES.
           PERFORM VARYING WS-I FROM 1 BY 1 UNTIL WS-I > 5
               MOVE "plan-code" TO WS-FIELD
               MOVE CM-PLAN-CODE(WS-I) TO WS-GOT
               MOVE EXP-PLAN-CODE(WS-I) TO WS-WANT
               PERFORM CHECK-TEXT
               MOVE "plan-name" TO WS-FIELD
               MOVE CM-PLAN-NAME(WS-I) TO WS-GOT
               MOVE EXP-PLAN-NAME(WS-I) TO WS-WANT
               PERFORM CHECK-TEXT
               MOVE "tariff-value-1" TO WS-FIELD
               MOVE CM-TARIFF-VALUE-1(WS-I) TO WS-GOT-N
               MOVE EXP-VALUE-1(WS-I) TO WS-WANT-N
               PERFORM CHECK-NUMBER
               MOVE "tariff-value-2" TO WS-FIELD
               MOVE CM-TARIFF-VALUE-2(WS-I) TO WS-GOT-N
               MOVE EXP-VALUE-2(WS-I) TO WS-WANT-N
               PERFORM CHECK-NUMBER
               MOVE "tariff-value-3" TO WS-FIELD
               MOVE CM-TARIFF-VALUE-3(WS-I) TO WS-GOT-N
               MOVE EXP-VALUE-3(WS-I) TO WS-WANT-N
               PERFORM CHECK-NUMBER
               MOVE "tariff-value-4" TO WS-FIELD
               MOVE CM-TARIFF-VALUE-4(WS-I) TO WS-GOT-N
               MOVE EXP-VALUE-4(WS-I) TO WS-WANT-N
               PERFORM CHECK-NUMBER
               MOVE "tariff-value-5" TO WS-FIELD
               MOVE CM-TARIFF-VALUE-5(WS-I) TO WS-GOT-N
               MOVE EXP-VALUE-5(WS-I) TO WS-WANT-N
               PERFORM CHECK-NUMBER
               MOVE "tariff-value-6" TO WS-FIELD
               MOVE CM-TARIFF-VALUE-6(WS-I) TO WS-GOT-N
               MOVE EXP-VALUE-6(WS-I) TO WS-WANT-N
               PERFORM CHECK-NUMBER
               MOVE "tariff-value-7" TO WS-FIELD
               MOVE CM-TARIFF-VALUE-7(WS-I) TO WS-GOT-N
               MOVE EXP-VALUE-7(WS-I) TO WS-WANT-N
               PERFORM CHECK-NUMBER
           END-PERFORM

           MOVE 0 TO WS-I
           MOVE "tariff-count" TO WS-FIELD
           MOVE CM-TARIFF-COUNT TO WS-GOT-N
           MOVE 5 TO WS-WANT-N
           PERFORM CHECK-NUMBER
           MOVE "cdr-count" TO WS-FIELD
           MOVE CM-CDR-COUNT TO WS-GOT-N
           MOVE 8 TO WS-WANT-N
           PERFORM CHECK-NUMBER

           PERFORM VARYING WS-I FROM 1 BY 1 UNTIL WS-I > 8
               MOVE "cdr-id" TO WS-FIELD
               MOVE CM-CDR-ID(WS-I) TO WS-GOT
               MOVE EXP-CDR-ID(WS-I) TO WS-WANT
               PERFORM CHECK-TEXT
               MOVE "calling-number" TO WS-FIELD
               MOVE CM-CALLING-NUMBER(WS-I) TO WS-GOT
               MOVE EXP-CALLING-NUMBER(WS-I) TO WS-WANT
               PERFORM CHECK-TEXT
               MOVE "called-number" TO WS-FIELD
               MOVE CM-CALLED-NUMBER(WS-I) TO WS-GOT
               MOVE EXP-CALLED-NUMBER(WS-I) TO WS-WANT
               PERFORM CHECK-TEXT
               MOVE "start-time" TO WS-FIELD
               MOVE CM-START-TIME(WS-I) TO WS-GOT
               MOVE EXP-START-TIME(WS-I) TO WS-WANT
               PERFORM CHECK-TEXT
               MOVE "cdr-quantity" TO WS-FIELD
               MOVE CM-CDR-QUANTITY(WS-I) TO WS-GOT-N
               MOVE EXP-CDR-QUANTITY(WS-I) TO WS-WANT-N
               PERFORM CHECK-NUMBER
               MOVE "cdr-type" TO WS-FIELD
               MOVE CM-CDR-TYPE(WS-I) TO WS-GOT
               MOVE EXP-CDR-TYPE(WS-I) TO WS-WANT
               PERFORM CHECK-TEXT
               MOVE "cdr-flag" TO WS-FIELD
               MOVE CM-CDR-FLAG(WS-I) TO WS-GOT
               MOVE EXP-CDR-FLAG(WS-I) TO WS-WANT
               PERFORM CHECK-TEXT
           END-PERFORM

           MOVE 0 TO WS-I
           MOVE "trailer-field-1" TO WS-FIELD
           MOVE CM-TRAILER-FIELD-1 TO WS-GOT-N
           MOVE 5 TO WS-WANT-N
           PERFORM CHECK-NUMBER
           IF CM-TRAILER-FIELD-2 NOT = LOW-VALUES
               DISPLAY "CHECKAREA: trailer-field-2 is not four X'00'"
                   " bytes" UPON SYSERR
               ADD 1 TO LS-MISMATCHES
           END-IF
           GOBACK.

       CHECK-TEXT.
           IF WS-GOT NOT = WS-WANT
               DISPLAY "CHECKAREA: entry " WS-I " " WS-FIELD
                   " is [" WS-GOT "], expected [" WS-WANT "]"
                   UPON SYSERR
               ADD 1 TO LS-MISMATCHES
           END-IF.

       CHECK-NUMBER.
           IF WS-GOT-N NOT = WS-WANT-N
               DISPLAY "CHECKAREA: entry " WS-I " " WS-FIELD
                   " is " WS-GOT-N ", expected " WS-WANT-N
                   UPON SYSERR
               ADD 1 TO LS-MISMATCHES
           END-IF.
