      *> CALL "ZORIVEL" without USING: the module has nowhere to put
      *> its result word, but it must still load the whole area and
      *> write its summary line, and return 0.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. NOUSING.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       COPY COMMONMEMORY.
       01  WS-MISMATCHES                 PIC S9(8) BINARY VALUE 0.

       PROCEDURE DIVISION.
           MOVE ALL X"FF" TO COMMONMEMORY
           MOVE 99 TO RETURN-CODE
           CALL "ZORIVEL"
           IF RETURN-CODE NOT = 0
               DISPLAY "NOUSING: RETURN-CODE " RETURN-CODE UPON SYSERR
               ADD 1 TO WS-MISMATCHES
           END-IF
           CALL STATIC "CHECKAREA" USING WS-MISMATCHES
           COPY DRIVEREND.
