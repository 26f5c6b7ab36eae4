# Debian packages, one per install component (cpack -G DEB in the build folder).
# Configure with -DCMAKE_INSTALL_PREFIX=/usr so the libraries land in the
# multiarch folder, as they do in Debian's own packages.
#
#   ledscreen-plugin    the plugin
#   ledscreen-standins  libvxlog.so and libvxpr.so, in the plugin's folder
#   ledscreen-dev       headers, pkg-config file, CMake package, host documents
#   ledscreen-tools     ledctl and ledscreen-sim with their manual pages, and
#                       the Wireshark dissector of the screens' protocol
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
set(CPACK_STRIP_FILES ON)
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
name the headers and the plugin, the host developer's documents and a
minimal host in C.")
set(CPACK_COMPONENT_DEV_DEPENDS plugin)

set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "command line and screen emulator for the LED screen plugin
ledctl drives a screen through the plugin as a host does: it shows
display documents and asks for the screen's status. ledscreen-sim
emulates a screen controller on a loopback address: it prints what each
frame says and draws the screen into a PNG picture. A Wireshark dissector
(Lua) reads the screens' traffic on TCP port 10000 in Wireshark and tshark.")
set(CPACK_DEBIAN_TOOLS_PACKAGE_SUGGESTS "wireshark | tshark")
set(CPACK_COMPONENT_TOOLS_DEPENDS plugin standins)
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "fonts-unifont | fonts-wqy-microhei")
set(CPACK_DEBIAN_TOOLS_PACKAGE_RECOMMENDS "fonts-unifont, fonts-wqy-microhei")

include(CPack)
