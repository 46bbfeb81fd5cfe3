/*
 * Opens the database, then builds each store on it and the clock.
 */
#include "CloudState.h"

TCloudState::TCloudState(const QString &dbFile, TCloudClock clock, TRelease release)
    : clock(clock), db(dbFile), accounts(db, clock), menu(db), orders(db, clock), release(std::move(release)) {}
