# Debian packages, one per install component (cpack -G DEB in the build folder).
# Configure with -DCMAKE_INSTALL_PREFIX=/usr so the libraries land in the
# multiarch folder, as they do in Debian's own packages.
#
#   ledscreen-plugin    the plugin
#   ledscreen-standins  libvxlog.so and libvxpr.so, in the plugin's folder
#   ledscreen-dev       headers, pkg-config file, CMake package, the schema of
#                       the display document, the documents and the examples
#   ledscreen-tools     ledctl and ledscreen-sim with their manual pages and
#                       bash completion, and the Wireshark dissector of the
#                       screens' protocol
#
# and for each package with programs or libraries its -dbgsym package (.ddeb)
# with their debugging symbols, found by build ID. The build type must keep
# debugging information (RelWithDebInfo, the default).
#
# The packages are reproducible: every time in them is SOURCE_DATE_EPOCH
# (packaging/SourceDate.cmake; cpack sets it from the configure when it is
# not in the environment), and tools/ci/packages.sh builds them twice, in two
# folders, and compares them byte for byte. For that the compiler must not
# see either folder's name (-ffile-prefix-map, as tools/ci/packages.sh passes
# it) and the build tree's run paths are relative ($ORIGIN).
#
# The plugin only Recommends the stand-ins: a host that brings its own
# libvxlog.so and libvxpr.so has them loaded before it opens the plugin, and
# the plugin then uses those. ledctl is a host without a platform of its own,
# so the tools Depend on the stand-ins.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ledscreen)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ledscreen developers")
set(CPACK_PACKAGE_CONTACT "${LEDSCREEN_PACKAGE_MAINTAINER}")
# Each package's description begins with its own synopsis; CPack puts a
# summary before it unless the summary is CPack's default one.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The DEB generator strips the programs and libraries itself, keeping their
# debugging symbols for the -dbgsym packages (CPack's own stripping would
# leave none).
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/CPackProjectConfig.cmake
  "# Written by CMake: the packages' date, unless the environment names another.\n"
  "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n"
  "  set(ENV{SOURCE_DATE_EPOCH} ${LEDSCREEN_SOURCE_DATE_EPOCH})\n"
  "endif()\n")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/CPackProjectConfig.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/RemoveComments.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/RepackDebugPackages.cmake)
set(CPACK_COMPONENTS_ALL ${LEDSCREEN_COMPONENTS})
set(CPACK_DEB_COMPONENT_INSTALL ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LEDSCREEN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

foreach(component ${LEDSCREEN_COMPONENTS})
  string(TOUPPER ${component} C)
  set(CPACK_DEBIAN_${C}_PACKAGE_NAME ${LEDSCREEN_${component}_PACKAGE})
endforeach()

set(CPACK_DEBIAN_PLUGIN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PLUGIN_DESCRIPTION "device plugin for network LED text screens
The plugin a device-management host loads with dlopen to drive LED text
screens over TCP: it turns the host's JSON display documents into the
screens' frames, sends them, and answers status queries.
It needs the host platform's libvxlog.so and libvxpr.so; ledscreen-standins
provides stand-ins for trying it without a host platform.")
set(CPACK_DEBIAN_PLUGIN_PACKAGE_RECOMMENDS "${LEDSCREEN_standins_PACKAGE} (= ${PROJECT_VERSION})")

set(CPACK_DEBIAN_STANDINS_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_STANDINS_DESCRIPTION "stand-ins for the LED screen plugin's platform libraries
A logging library (libvxlog.so) and a portable runtime (libvxpr.so) with
the interfaces the LED screen plugin calls, installed in the plugin's
folder so the plugin can be tried without a host platform. The logging
stand-in writes to standard error or to the file named by VXLOG_FILE.")

set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_DESCRIPTION "host headers of the LED screen plugin
The C headers a host compiles against to load the LED screen plugin and
call it (entry table, interface tables, error codes), the C++ headers of
its exported text functions, a pkg-config file and a CMake package that
name the headers and the plugin, and example hosts in C and C++.
.
The JSON Schema of the display document, for editors, is in
/usr/share/ledscreen/schema/; the documents (hosting the plugin, the
display document, the connection string, status replies, logging, the
tools) and example display documents are in /usr/share/doc/ledscreen-dev/.")
set(CPACK_COMPONENT_DEV_DEPENDS plugin)

set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
# Every command of ledctl's --help by name (tests/install/check_description.sh).
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "command line and screen emulator for the LED screen plugin
ledctl drives screens through the plugin as a host does:
 - version, keys: the plugin's file version and interface keys;
 - check: whether the plugin accepts each display document, and where each
   problem in it is, by key, line and column (also as JSON); nothing is sent;
 - show: every document to every screen given, screens at once, with the
   outcome of each send (also as JSON);
 - watch: each document of a folder checked and sent each time it is
   written;
 - status: whether a screen accepts a connection;
 - preview: what a screen shows for a document, drawn as a PNG picture and
   an animated GIF by an emulated screen inside ledctl;
 - decode: the frames of a capture (pcap, pcapng), a hex dump or a raw file,
   told as the emulator tells them, with the screens' answers and pictures;
 - log: each document's journey per screen read back from the plugin's log
   (received, refused, queued, sent, answered or failed), with a summary
   per screen.
.
ledscreen-sim emulates screen controllers, one screen on each --bind
address (loopback by default): it decodes each frame and prints what it
shows, answers as a screen does (or, on request, late, never or by
closing), draws each screen into PNG pictures and animated GIFs of its
effects, and shows every screen live in the terminal or in a page served
over HTTP to a browser.
.
A Wireshark dissector (Lua) reads the screens' traffic on TCP port 10000,
and frames on other ports, in Wireshark and tshark.")
set(CPACK_COMPONENT_TOOLS_DEPENDS plugin standins)
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "fonts-unifont | fonts-wqy-microhei")
set(CPACK_DEBIAN_TOOLS_PACKAGE_RECOMMENDS "fonts-unifont, fonts-wqy-microhei")
set(CPACK_DEBIAN_TOOLS_PACKAGE_SUGGESTS "${LEDSCREEN_dev_PACKAGE} (= ${PROJECT_VERSION}), wireshark | tshark")

include(CPack)
