      *> The lifecycle driver: one CALL "ZORIVEL", then N cycles of
      *> CANCEL "ZORIVEL" and CALL "ZORIVEL".
      *>
      *>   zorivel_lifecycle [N [time]]
      *>
      *> N is 0 when it is not given. Both the CALL and the CANCEL are
      *> dynamic: the runtime finds ZORIVEL.so on COB_LIBRARY_PATH, so
      *> the same driver measures the module, the same job written in
      *> COBOL and the empty program, whichever folder the path names.
      *> Under COB_PHYSICAL_CANCEL=1 every CANCEL unloads the library
      *> and the next CALL loads it again. With "time" the driver shows
      *> on standard error how long the first CALL took and, when N is
      *> not 0, the time of one cycle, in nanoseconds; the clock is
      *> read in every run, so runs with and without the report cost
      *> the same apart from the report itself.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. LIFECYCLE.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       COPY COMMONMEMORY.
       01  WS-ARGUMENT                   PIC X(9).
       01  WS-REPORT                     PIC X(4).
       01  WS-CYCLES                     PIC 9(9) COMP-5 VALUE 0.
       01  WS-RESULT                     PIC S9(8) COMP VALUE 0.
       01  WS-START                      PIC S9(18) COMP-5.
       01  WS-FIRST-DONE                 PIC S9(18) COMP-5.
       01  WS-END                        PIC S9(18) COMP-5.
       01  WS-NS                         PIC 9(12).

       PROCEDURE DIVISION.
           ACCEPT WS-ARGUMENT FROM ARGUMENT-VALUE
           ACCEPT WS-REPORT FROM ARGUMENT-VALUE
           IF WS-ARGUMENT NOT = SPACES
               MOVE FUNCTION NUMVAL(WS-ARGUMENT) TO WS-CYCLES
           END-IF

           CALL STATIC "bench_clock" USING WS-START
           CALL "ZORIVEL" USING WS-RESULT
           CALL STATIC "bench_clock" USING WS-FIRST-DONE
           PERFORM WS-CYCLES TIMES
               CANCEL "ZORIVEL"
               CALL "ZORIVEL" USING WS-RESULT
           END-PERFORM
           CALL STATIC "bench_clock" USING WS-END

           IF WS-REPORT = "time"
               COMPUTE WS-NS = WS-FIRST-DONE - WS-START
               DISPLAY "first-call-ns=" WS-NS UPON SYSERR
               IF WS-CYCLES > 0
                   COMPUTE WS-NS = (WS-END - WS-FIRST-DONE) / WS-CYCLES
                   DISPLAY "cycle-ns=" WS-NS UPON SYSERR
               END-IF
           END-IF
           MOVE 0 TO RETURN-CODE
           STOP RUN.
