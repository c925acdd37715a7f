#pragma once
// A receipt sent to a register as the receipt service sends it, without the service's
// questions and stops: NewSession, one SendData per row, EndSession. A step that fails raises
// its error and nothing more is sent.
#include "devices/fiscal/FiscalReceipt.h"
#include <QList>

inline void SendFiscalReceipt(itfFiscalPrinter& printer, int16_t decimals, const QList<FiscalRow>& rows)
{
    printer.NewSession(decimals);
    for (const FiscalRow& row : rows) printer.SendData(row.price, row.quantity, row.description, row.department);
    printer.EndSession();
}
