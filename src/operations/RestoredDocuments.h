#pragma once
// A restore brings documents back from the backup archive into the working file as they were
// saved, lines and voucher uses with them. Rows travel between the files without their rules,
// which suits a document the working file no longer holds: the stock, vouchers and points it
// moved never left the working file. A document the working file still holds, changed since
// it was saved (a line added or taken out, a quantity changed, a voucher use added), is first
// brought to its saved version there through the table rules, as an edit would: what the
// working file's version moved and the saved one does not (stock, a voucher's used amount, a
// customer's points) is given back as a deletion gives it back, and what the saved version
// moves and the working file's no longer does is taken again. The copy then puts the saved
// rows in place, and every total is the sum of its lines, the stock what the loads and sales
// of both files leave.
#include <QList>
#include <QString>

class Database;

// Before the documents `oids` of `table` ("Vendite" or "Forniture") are copied from `archive`
// into `working`: those `working` holds are brought to their archive version through the
// rules. To be run inside the operation of the copy, so that both are stored or neither; a
// rule that refuses (a voucher that no longer covers a use the archive holds) raises, its
// message already sent to the notification sink.
void MatchDocumentsToArchive(Database& archive, Database& working, const QString& table, const QList<qint64>& oids);
