      *> CHECKAREA: compares every field of COMMONMEMORY, read through
      *> the copybook the way the billing programs read it, with the
      *> values that a call of ZORIVEL leaves, and reports each field
      *> that differs on standard error. Adds the number of differing
      *> fields to its parameter. Written, like area_values.cob, for
      *> every dialect that the copybook serves.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. CHECKAREA.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       COPY COMMONMEMORY.

      *> The oracle's values (tests/common), written at build time:
      *> EXP-TARIFF-ENTRY and EXP-CDR-ENTRY with the fields' names
      *> after EXP-, and EXP-TARIFF-COUNT, EXP-CDR-COUNT and
      *> EXP-TRAILER-FIELD-1.
       COPY EXPECTEDAREA.

       01  WS-I                          PIC 9.
       01  WS-FIELD                      PIC X(24).
       01  WS-GOT                        PIC X(14).
       01  WS-WANT                       PIC X(14).
       01  WS-GOT-N                      PIC 9(9).
       01  WS-WANT-N                     PIC 9(9).

       LINKAGE SECTION.
       01  LS-MISMATCHES                 PIC S9(8) BINARY.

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
               MOVE EXP-TARIFF-VALUE-1(WS-I) TO WS-WANT-N
               PERFORM CHECK-NUMBER
               MOVE "tariff-value-2" TO WS-FIELD
               MOVE CM-TARIFF-VALUE-2(WS-I) TO WS-GOT-N
               MOVE EXP-TARIFF-VALUE-2(WS-I) TO WS-WANT-N
               PERFORM CHECK-NUMBER
               MOVE "tariff-value-3" TO WS-FIELD
               MOVE CM-TARIFF-VALUE-3(WS-I) TO WS-GOT-N
               MOVE EXP-TARIFF-VALUE-3(WS-I) TO WS-WANT-N
               PERFORM CHECK-NUMBER
               MOVE "tariff-value-4" TO WS-FIELD
               MOVE CM-TARIFF-VALUE-4(WS-I) TO WS-GOT-N
               MOVE EXP-TARIFF-VALUE-4(WS-I) TO WS-WANT-N
               PERFORM CHECK-NUMBER
               MOVE "tariff-value-5" TO WS-FIELD
               MOVE CM-TARIFF-VALUE-5(WS-I) TO WS-GOT-N
               MOVE EXP-TARIFF-VALUE-5(WS-I) TO WS-WANT-N
               PERFORM CHECK-NUMBER
               MOVE "tariff-value-6" TO WS-FIELD
               MOVE CM-TARIFF-VALUE-6(WS-I) TO WS-GOT-N
               MOVE EXP-TARIFF-VALUE-6(WS-I) TO WS-WANT-N
               PERFORM CHECK-NUMBER
               MOVE "tariff-value-7" TO WS-FIELD
               MOVE CM-TARIFF-VALUE-7(WS-I) TO WS-GOT-N
               MOVE EXP-TARIFF-VALUE-7(WS-I) TO WS-WANT-N
               PERFORM CHECK-NUMBER
           END-PERFORM

           MOVE 0 TO WS-I
           MOVE "tariff-count" TO WS-FIELD
           MOVE CM-TARIFF-COUNT TO WS-GOT-N
           MOVE EXP-TARIFF-COUNT TO WS-WANT-N
           PERFORM CHECK-NUMBER
           MOVE "cdr-count" TO WS-FIELD
           MOVE CM-CDR-COUNT TO WS-GOT-N
           MOVE EXP-CDR-COUNT TO WS-WANT-N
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
           MOVE EXP-TRAILER-FIELD-1 TO WS-WANT-N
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
