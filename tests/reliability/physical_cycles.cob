       IDENTIFICATION DIVISION.
       PROGRAM-ID. PHYSCYCL.
      * CANCEL and CALL of ZORIVEL, cycle after cycle. Run with
      * COB_PHYSICAL_CANCEL=1, the runtime unloads the library at each
      * CANCEL and loads it afresh at the next CALL, so every cycle
      * goes through the load-time check, a new module record and a
      * complete first-call initialisation. After each call every
      * field of the area is checked by CHECKAREA (tests/cobol).
      *   physical_cycles <cycles>
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       01  COMMONMEMORY IS EXTERNAL.
           05  AREA-BYTES         PIC X(577).
       01  CYCLES-TEXT            PIC X(9).
       01  CYCLES                 PIC 9(9).
       01  CYCLE                  PIC 9(9).
       01  RESULT-WORD            PIC X(4).
       01  FAILURES               PIC 9(9) VALUE 0.
       01  MISMATCHES             PIC S9(8) COMP.
       PROCEDURE DIVISION.
           ACCEPT CYCLES-TEXT FROM ARGUMENT-VALUE
           MOVE FUNCTION NUMVAL(CYCLES-TEXT) TO CYCLES
           PERFORM VARYING CYCLE FROM 1 BY 1 UNTIL CYCLE > CYCLES
      * Bytes that another program might have left: all overwritten.
               MOVE ALL X"A5" TO RESULT-WORD
               MOVE ALL "?" TO AREA-BYTES
               CALL "ZORIVEL" USING RESULT-WORD
               MOVE 0 TO MISMATCHES
               CALL STATIC "CHECKAREA" USING MISMATCHES
               IF RETURN-CODE NOT = 0
                  OR RESULT-WORD NOT = LOW-VALUES
                  OR MISMATCHES NOT = 0
                   ADD 1 TO FAILURES
                   DISPLAY "physical_cycles: cycle " CYCLE
                           " left wrong bytes" UPON SYSERR
               END-IF
               CANCEL "ZORIVEL"
           END-PERFORM
           IF FAILURES NOT = 0
               DISPLAY "physical_cycles: " FAILURES " failures"
                       UPON SYSERR
               MOVE 1 TO RETURN-CODE
           ELSE
               MOVE 0 TO RETURN-CODE
           END-IF
           STOP RUN.
