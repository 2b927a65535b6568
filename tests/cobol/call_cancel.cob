      *> Calls ZORIVEL, cancels it and calls it again, three rounds,
      *> alternating a CALL through a data-name with a CALL of the
      *> literal (both dynamic) and the same for CANCEL.
      *>
      *> Argument: "physical" when the run has COB_PHYSICAL_CANCEL=1,
      *> so that CANCEL must unload ZORIVEL.so and the next CALL load
      *> it again; "logical" for the runtime's default, under which
      *> the library stays loaded. /proc/self/maps tells which.
      *>
      *> Each round checks the result field and RETURN-CODE, that the
      *> library is loaded after the call, the whole area, and that a
      *> cancel leaves the area alone: the counts that the program
      *> changed before the CANCEL are still changed after it, and
      *> the next call puts them right, so every summary line on
      *> standard output still reads 05 and 08.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. CALLCANCEL.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       COPY COMMONMEMORY.
       01  WS-PROGRAM                    PIC X(8) VALUE "ZORIVEL".
       01  WS-RESULT                     PIC S9(8) BINARY.
       01  WS-MODE                       PIC X(8).
       01  WS-MAPPED                     PIC S9(9) COMP-5.
       01  WS-MAPPED-AFTER-CANCEL        PIC S9(9) COMP-5.
       01  WS-ROUND                      PIC 9.
       01  WS-MISMATCHES                 PIC S9(8) BINARY VALUE 0.

       PROCEDURE DIVISION.
           ACCEPT WS-MODE FROM ARGUMENT-VALUE
           EVALUATE WS-MODE
               WHEN "physical" MOVE 0 TO WS-MAPPED-AFTER-CANCEL
               WHEN "logical"  MOVE 1 TO WS-MAPPED-AFTER-CANCEL
               WHEN OTHER
                   DISPLAY "CALLCANCEL: argument physical or logical"
                       UPON SYSERR
                   MOVE 2 TO RETURN-CODE
                   STOP RUN
           END-EVALUATE

           CALL STATIC "module_mapped" RETURNING WS-MAPPED
           IF WS-MAPPED NOT = 0
               DISPLAY "CALLCANCEL: ZORIVEL.so loaded before any CALL"
                   UPON SYSERR
               ADD 1 TO WS-MISMATCHES
           END-IF

           PERFORM VARYING WS-ROUND FROM 1 BY 1 UNTIL WS-ROUND > 3
               MOVE -1 TO WS-RESULT
               MOVE 99 TO RETURN-CODE
               IF FUNCTION MOD(WS-ROUND, 2) = 1
                   CALL WS-PROGRAM USING WS-RESULT
               ELSE
                   CALL "ZORIVEL" USING WS-RESULT
               END-IF
               IF RETURN-CODE NOT = 0 OR WS-RESULT NOT = 0
                   DISPLAY "CALLCANCEL: round " WS-ROUND
                       " RETURN-CODE " RETURN-CODE
                       " result " WS-RESULT UPON SYSERR
                   ADD 1 TO WS-MISMATCHES
               END-IF
               CALL STATIC "module_mapped" RETURNING WS-MAPPED
               IF WS-MAPPED NOT = 1
                   DISPLAY "CALLCANCEL: round " WS-ROUND
                       " ZORIVEL.so not loaded after the CALL"
                       UPON SYSERR
                   ADD 1 TO WS-MISMATCHES
               END-IF
               CALL STATIC "CHECKAREA" USING WS-MISMATCHES

               MOVE 12 TO CM-TARIFF-COUNT
               MOVE 3 TO CM-CDR-COUNT
               IF FUNCTION MOD(WS-ROUND, 2) = 1
                   CANCEL "ZORIVEL"
               ELSE
                   CANCEL WS-PROGRAM
               END-IF
               CALL STATIC "module_mapped" RETURNING WS-MAPPED
               IF WS-MAPPED NOT = WS-MAPPED-AFTER-CANCEL
                   DISPLAY "CALLCANCEL: round " WS-ROUND
                       " after CANCEL ZORIVEL.so mapped is " WS-MAPPED
                       ", expected " WS-MAPPED-AFTER-CANCEL UPON SYSERR
                   ADD 1 TO WS-MISMATCHES
               END-IF
               IF CM-TARIFF-COUNT NOT = 12 OR CM-CDR-COUNT NOT = 3
                   DISPLAY "CALLCANCEL: round " WS-ROUND
                       " the CANCEL changed the area" UPON SYSERR
                   ADD 1 TO WS-MISMATCHES
               END-IF
           END-PERFORM

           COPY DRIVEREND.
