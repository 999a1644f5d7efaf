#!/bin/sh
# Runs a Windows test program under Wine: the emulator ctest puts before each test of the Windows
# build. Wine keeps the environment's QT_* variables from Windows programs and passes WINEQT_*
# ones under the QT_* names instead. QtTest writes to the debugger unless told that its output
# is wanted on the standard streams.
for name in $(env | sed -n 's/^\(QT_[A-Za-z0-9_]*\)=.*/\1/p'); do
    export "WINE${name}=$(printenv "${name}")"
done
export WINEQT_FORCE_STDERR_LOGGING=1
exec wine "$@"
