#include "itfFiscalPrinter.h"

QString DriverErrorText(int32_t code, const QString& message)
{
    QString text = QStringLiteral("Codice: %1").arg(code);
    if (!message.isEmpty()) text += QStringLiteral("\r\r") + message;
    return text;
}
