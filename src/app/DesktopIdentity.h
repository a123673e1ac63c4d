#pragma once

namespace morlix {

// Ties the running client to its menu entry (org.morlix.Client.desktop) and gives its windows and
// tray icon the installed theme icon. A portable copy finds no theme icon and keeps Qt's defaults.
void useDesktopIdentity();

} // namespace morlix
