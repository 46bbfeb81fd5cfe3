#pragma once

#include <QString>

// Upkeep of the station database: moving earlier days' orders into history, trimming history, backups, the spare
// copy and compaction. Widget-free; every time comes from the clock in force, so a test can stand at 16:59.
//
// Copies of the database are made by SQLite itself (VACUUM INTO a file beside the target, renamed over it when
// complete): a consistent snapshot even while the service desk writes, never a raw copy of a live WAL file.

// Moves the dish rows, then the heads, dated on an earlier calendar day into t_saveBody / t_saveHead, each in its
// own transaction on the calling thread's connection. A failing part is logged ("子表数据转移出错：" /
// "主表数据转移出错：") and rolled back; the heads are moved whether or not the dishes were.
void doMoveHistory();

// Of every cloud id present more than once in t_orderHead, the newest row goes (one copy per call). Throws TDbError.
void RemoveDoubledOrderHeads();

// Removes repeated copies of a dish row in t_saveBody (same bill, same cloud id): the first copy stays.
// Throws TDbError.
void RemoveDoubledHistoryDishes();

// A consistent copy of the database into DataBack/yyyy-MM-dd.db (today by the clock), replacing that day's copy.
// False (logged as "自动备份数据库出错：") when it failed.
bool doDailyBackup();

// A consistent copy of the database file source into target, replacing target only once the copy is complete.
// False (logged as "自动备份数据库出错：") when it failed; target is then as it was.
bool doBackupDatabase2(const QString &sourcefilename, const QString &targetfilename);

// Compacts Data/kdb.db into Data/temp.db (a stale one from an interrupted run is removed first) and puts the
// compacted file in its place once it is complete and checked. Every connection to the database must be closed
// first (the data module's Conn and conn2; the service desk ended): when another one still holds the file, the
// database is left as it was. False (logged as "压缩数据库出错：") when it did not compact.
bool doCompactDatabase();

// Prunes a folder of date-named files: a file whose name (without its last extension) is no "yyyy-MM-dd" date is
// deleted; a dated one when more than bDay whole days lie between its date and today. Sub-folders are pruned with
// 5 days; folders themselves are never removed, links to folders never followed. A file that cannot be deleted is
// logged ("删除文件出错：") and the listing goes on. Always true.
bool DeleteDirectory(const QString &NowPath, int bDay);

// Finishes (isok = 1) every order paid more than cleanMins minutes ago: the local release of paid tables.
// Returns the number of orders finished. Throws TDbError.
int ReleasePaidOrders(int cleanMins);

// Deletes the history rows (t_saveHead, t_saveBody) of earlier calendar months than the current one.
// Throws TDbError.
void DeleteOldHistory();
