#include "common/SystemSettings.h"
#include "common/SysOrvan.h"
#include "platform/Registry.h"

#include <stdexcept>

bool ProductKeyExists(const QString& keyName)
{
    return Registry::KeyExists(THive::LocalMachine, ProductKeyPath(keyName));
}

void DeleteProductKey(const QString& keyName)
{
    if (keyName.isEmpty())
        return;
    Registry::DeleteKey(THive::LocalMachine, ProductKeyPath(keyName));
}

void WriteProductKey(const QString& keyName, const QString& installFolder)
{
    DeleteProductKey(keyName);
    const QString key = ProductKeyPath(keyName);
    if (!Registry::WriteString(THive::LocalMachine, key, "Version", "1.6") ||
        !Registry::WriteString(THive::LocalMachine, key, "Path", installFolder))
        throw std::runtime_error("Cannot write the registry key " + key.toStdString());
}
