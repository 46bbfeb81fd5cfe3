#pragma once

// dmSystemSettings: the switches and numbers of the settings dialog, kept in the one row of t_system. Each call uses
// the calling thread's connection; database errors are raised as TDbError.

struct TSystemSettings {
    bool autoPrintBill = true;     // AUTOPRTBILL: the service desk prints order bills on its own
    bool autoPrintCookBill = true; // AUTOPRTCOOKBILL: ... and kitchen tickets
    bool autoRun = false;          // autorun: start with the system
    bool autoClean = false;        // autoclean: release paid tables automatically
    int cleanMins = 10;            // cleanMins: minutes after payment
    int fontHigh = 2;              // fonthigh: kitchen ticket character height factor
    int fontWidth = 2;             // fontwidth: ... width factor
    bool operator==(const TSystemSettings &) const = default;
};

// The settings as stored. A table without its row gets one (with the defaults of a new station) first.
// A factor stored as 0 or nothing reads as 2, minutes stored as nothing as 10.
TSystemSettings OpenSystemSettings();

// Writes the seven columns into the row (a row deleted in the meantime is added again).
void SaveSystemSettings(const TSystemSettings &settings);
