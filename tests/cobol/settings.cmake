# The compile settings under which the COBOL checks run, and what they
# expect. tests/cobol and tests/cross/windows read them.
#
# A program whose copybook is laid out other than the module's area meets
# it through the runtime's warning, and reads wrong values: every test that
# calls the module fails on the warning, and runs with warnings on.
set(ZORIVEL_NO_SIZE_WARNING
    --stderr-lacks "EXTERNAL item 'COMMONMEMORY' previously allocated")

# The settings that the copybook serves: the dialects, the binary sizes,
# truncation and the source formats. A dialect whose reserved words lack
# BINARY-CHAR and UNSIGNED (the third column) refuses the copybook with
# cobc's own error at CM-TARIFF-COUNT (cobol.refused.<name>) and reads it
# right with the two words added, as the copybook's comment says
# (cobol.setting.<name>). The drivers' own RETURNING and GOBACK are added
# where a dialect lacks them.
#    name|cobc options|words that the copybook needs added
set(ZORIVEL_COMPILE_SETTINGS
  "cobol2002|-std=cobol2002|"
  "cobol2014|-std=cobol2014|"
  "ibm|-std=ibm|"
  "mvs|-std=mvs|"
  "bs2000|-std=bs2000|"
  "gcos|-std=gcos|"
  "mf|-std=mf|"
  "rm|-std=rm|"
  "acu|-std=acu|"
  "realia|-std=realia|"
  "mf_strict|-std=mf-strict|"
  "bs2000_strict|-std=bs2000-strict|"
  "binary_size_2_4_8|-fbinary-size=2-4-8|"
  "binary_size_1_2_4_8|-fbinary-size=1-2-4-8|"
  "binary_size_1__8|-fbinary-size=1--8|"
  "notrunc|-fnotrunc|"
  "free|-free|"
  "variable|-fformat=variable|"
  "cobol85|-std=cobol85 -freserved=RETURNING -freserved=GOBACK|BINARY-CHAR UNSIGNED"
  "xopen|-std=xopen -freserved=RETURNING -freserved=GOBACK|BINARY-CHAR UNSIGNED"
  "ibm_strict|-std=ibm-strict|BINARY-CHAR UNSIGNED"
  "mvs_strict|-std=mvs-strict -freserved=RETURNING|BINARY-CHAR UNSIGNED"
  "gcos_strict|-std=gcos-strict -freserved=RETURNING -freserved=GOBACK|BINARY-CHAR UNSIGNED"
  "rm_strict|-std=rm-strict|BINARY-CHAR UNSIGNED"
  "acu_strict|-std=acu-strict|BINARY-CHAR UNSIGNED"
  "realia_strict|-std=realia-strict|BINARY-CHAR UNSIGNED")
# The target builds (s390x, whose native byte order is the area's, aarch64,
# Windows) compile with the target's cobc, under the emulator: there
# -std=ibm, whose 2-4-8 binary sizes the counts must not follow.
set(ZORIVEL_CROSS_COMPILE_SETTINGS ${ZORIVEL_COMPILE_SETTINGS})
list(FILTER ZORIVEL_CROSS_COMPILE_SETTINGS INCLUDE REGEX "^ibm\\|")

