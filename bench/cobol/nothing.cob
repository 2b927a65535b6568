      *> A program that does nothing: what the runtime writes to
      *> standard error for it is what it writes for every program on
      *> this machine (bench/check_lifecycle.py leaves those lines out
      *> of the driver's).
       IDENTIFICATION DIVISION.
       PROGRAM-ID. NOTHING.
       PROCEDURE DIVISION.
           GOBACK.
