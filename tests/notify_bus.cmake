# SPDX-License-Identifier: MIT
# The private session buses of the notification tests: one whose
# notification service (the recording one) the bus starts on the first
# call, one without any.
set(QV_BUS_DIR ${CMAKE_CURRENT_BINARY_DIR}/notify-bus)
foreach(kind with without)
  if(kind STREQUAL "with")
    set(service_dir "<servicedir>${QV_BUS_DIR}/services</servicedir>")
  else()
    set(service_dir "")
  endif()
  file(WRITE ${QV_BUS_DIR}/${kind}-service.conf "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"
 \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  ${service_dir}
  <policy context=\"default\">
    <allow send_destination=\"*\" eavesdrop=\"true\"/>
    <allow eavesdrop=\"true\"/>
    <allow own=\"*\"/>
  </policy>
</busconfig>
")
endforeach()
file(GENERATE OUTPUT ${QV_BUS_DIR}/services/org.freedesktop.Notifications.service CONTENT "[D-BUS Service]
Name=org.freedesktop.Notifications
Exec=$<TARGET_FILE:qv_notify_service>
")
