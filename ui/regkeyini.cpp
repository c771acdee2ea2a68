#include "ui/regkeyini.h"

#include <QSettings>

namespace vdl::ui {

vdl::platform::RegistryRoot ReadRegistryRootChoice(const std::filesystem::path& ini_file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(ini_file, ec)) return vdl::platform::RegistryRoot::User;
    const QSettings ini(QString::fromStdString(ini_file.string()), QSettings::IniFormat);
    const QString value =
        ini.value(QStringLiteral("regkey/regkeyroot"), QStringLiteral("user")).toString();
    return value == QLatin1String("machine") ? vdl::platform::RegistryRoot::Machine
                                             : vdl::platform::RegistryRoot::User;
}

}  // namespace vdl::ui
