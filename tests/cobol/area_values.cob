      *> Calls ZORIVEL the way a billing program does, over an area
      *> that holds other bytes first (X"FF" everywhere, then spaces,
      *> as another program might leave it), and checks after each
      *> call the result field, the returned value, that the bytes
      *> after the result field are untouched, and every field of
      *> COMMONMEMORY. Standard output carries only the module's
      *> summary lines.
      *>
      *> Written for every dialect that the copybook serves (the suite
      *> compiles it under each, tests/cobol/CMakeLists.txt): BINARY,
      *> not COMP (packed under -std=gcos); RETURNING, not RETURN-CODE
      *> (no register under -std=cobol2002); a CALL of CHECKAREA by
      *> its name (no CALL STATIC under -std=cobol2002), which the
      *> runtime finds in the executable.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. AREAVALUES.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       COPY COMMONMEMORY.
       01  WS-CALL-AREA.
           05  WS-RESULT                 PIC S9(8) BINARY.
           05  WS-GUARD                  PIC X(4).
       01  WS-RETURNED                   PIC S9(8) BINARY.
       01  WS-MISMATCHES                 PIC S9(8) BINARY VALUE 0.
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
               MOVE 99 TO WS-RETURNED
               CALL "ZORIVEL" USING WS-RESULT RETURNING WS-RETURNED
               IF WS-RETURNED NOT = 0
                   DISPLAY "AREAVALUES: pass " WS-PASS
                       " returned " WS-RETURNED UPON SYSERR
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
               CALL "CHECKAREA" USING WS-MISMATCHES
           END-PERFORM
           COPY DRIVEREND.
