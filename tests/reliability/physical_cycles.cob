       IDENTIFICATION DIVISION.
       PROGRAM-ID. PHYSCYCL.
      * CANCEL and CALL of ZORIVEL, cycle after cycle. Run with
      * COB_PHYSICAL_CANCEL=1, the runtime unloads the library at each
      * CANCEL and loads it afresh at the next CALL, so every cycle
      * goes through the load-time check, a new module record and a
      * complete first-call initialisation.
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
       PROCEDURE DIVISION.
           ACCEPT CYCLES-TEXT FROM ARGUMENT-VALUE
           MOVE FUNCTION NUMVAL(CYCLES-TEXT) TO CYCLES
           PERFORM VARYING CYCLE FROM 1 BY 1 UNTIL CYCLE > CYCLES
      * Bytes that another program might have left: all overwritten.
               MOVE ALL X"A5" TO RESULT-WORD
               MOVE ALL "?" TO AREA-BYTES
               CALL "ZORIVEL" USING RESULT-WORD
               IF RETURN-CODE NOT = 0
                  OR RESULT-WORD NOT = LOW-VALUES
                  OR AREA-BYTES(1:11) NOT = "P01BASIC   "
                  OR AREA-BYTES(117:11) NOT = "P05CHEAP   "
                  OR AREA-BYTES(146:2) NOT = X"0508"
                  OR AREA-BYTES(148:10) NOT = "CDR0000001"
                  OR AREA-BYTES(519:10) NOT = "CDR0000008"
                  OR AREA-BYTES(565:6) NOT = X"000007083031"
                  OR AREA-BYTES(571:7) NOT = X"4E000500000000"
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
