#!/bin/sh
# Writes the firmware images of the package folder this script sits in into
# the amplifier. The package has always carried its runner under this name;
# here it is a POSIX shell script, run as "/bin/sh download.bat".
cd "$(dirname "$0")" || exit 1
exec ./kx_download jl_isd.bin jl_isd.fw app.bin dsp_image.bin
