      *> Calls ZORIVEL the way a billing program does, over an area
      *> that holds other bytes first (X"FF" everywhere, then spaces,
      *> as another program might leave it), and checks after each
      *> call the result field, RETURN-CODE, that the bytes after the
      *> result field are untouched, and every field of COMMONMEMORY.
      *> Standard output carries only the module's summary lines.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. AREAVALUES.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       COPY COMMONMEMORY.
       01  WS-CALL-AREA.
           05  WS-RESULT                 PIC S9(8) COMP.
           05  WS-GUARD                  PIC X(4).
       01  WS-MISMATCHES                 PIC S9(8) COMP VALUE 0.
       01  WS-PASS                       PIC 9.

       PROCEDURE DIVISION.
           PERFORM VARYING WS-PASS FROM 1 BY 1 UNTIL WS-PASS > 2
               IF WS-PASS = 1
                   MOVE ALL X"FF" TO COMMONMEMORY
               ELSE
                   MOVE SPACES TO COMMONMEMORY
               END-IF
               MOVE -12345678 TO WS-RESULT
               MOVE "KEEP" TO WS-GUARD
               MOVE 99 TO RETURN-CODE
               CALL "ZORIVEL" USING WS-RESULT
               IF RETURN-CODE NOT = 0
                   DISPLAY "AREAVALUES: pass " WS-PASS
                       " RETURN-CODE " RETURN-CODE UPON SYSERR
                   ADD 1 TO WS-MISMATCHES
               END-IF
               IF WS-RESULT NOT = 0
                   DISPLAY "AREAVALUES: pass " WS-PASS
                       " result " WS-RESULT UPON SYSERR
                   ADD 1 TO WS-MISMATCHES
               END-IF
               IF WS-GUARD NOT = "KEEP"
                   DISPLAY "AREAVALUES: pass " WS-PASS
                       " bytes after the result changed" UPON SYSERR
                   ADD 1 TO WS-MISMATCHES
               END-IF
               CALL STATIC "CHECKAREA" USING WS-MISMATCHES
           END-PERFORM
           IF WS-MISMATCHES = 0
               MOVE 0 TO RETURN-CODE
           ELSE
               MOVE 1 TO RETURN-CODE
           END-IF
           STOP RUN.
