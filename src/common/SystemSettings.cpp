#include "common/SystemSettings.h"
#include "common/SysOrvan.h"
#include "platform/Registry.h"

#include <stdexcept>

bool IsValidProductKeyName(const QString& keyName, QString* error)
{
    QString reason;
    if (keyName.isEmpty())
        reason = QStringLiteral("the name is empty");
    else if (keyName.contains('/') || keyName.contains('\\'))
        reason = QStringLiteral("the name holds a separator ('/' or '\\')");
    else if (!Registry::IsValidKeyPath(keyName))
        reason = QStringLiteral("the name holds a control character");
    if (error)
        *error = reason.isEmpty() ? QString() : QStringLiteral("invalid product key name \"%1\": %2").arg(keyName, reason);
    return reason.isEmpty();
}

bool ProductKeyExists(const QString& keyName)
{
    return IsValidProductKeyName(keyName) && Registry::KeyExists(THive::LocalMachine, ProductKeyPath(keyName));
}

void DeleteProductKey(const QString& keyName)
{
    if (!IsValidProductKeyName(keyName))
        return;
    Registry::DeleteKey(THive::LocalMachine, ProductKeyPath(keyName));
}

void WriteProductKey(const QString& keyName, const QString& installFolder)
{
    QString error;
    if (!IsValidProductKeyName(keyName, &error))
        throw std::runtime_error(error.toStdString());
    const QString key = ProductKeyPath(keyName);
    if (!Registry::ReplaceKey(THive::LocalMachine, key, {{"Version", "1.6"}, {"Path", installFolder}}))
        throw std::runtime_error("Cannot write the registry key " + key.toStdString());
}
