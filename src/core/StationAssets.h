#pragma once

// Puts the pictures that the programs show (img/start.png, img/stop.png, img/tray.png ...) into the station folder
// when they are missing there, from the img folder beside the program file.
void InstallStationAssets();
