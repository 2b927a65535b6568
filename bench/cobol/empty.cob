      *> The baseline of the lifecycle runs: a COBOL program named
      *> ZORIVEL that takes the same parameter and does nothing. What a
      *> run costs with it is the runtime's own work for a CALL, a
      *> CANCEL and a load of a program of that name.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. ZORIVEL.
       DATA DIVISION.
       LINKAGE SECTION.
       01  LS-RESULT                     PIC S9(8) COMP.
       PROCEDURE DIVISION USING LS-RESULT.
           GOBACK.
