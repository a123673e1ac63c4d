#include "startup/ModuleInit.h"

#include "common/IniFile.h"
#include "startup/GlobalShare.h"

namespace morlix {

void initialiseModules(GlobalShare& share, const QString& configIniPath)
{
    initialiseModules(share, IniFile::load(configIniPath));
}

void initialiseModules(GlobalShare& share, const Result<IniFile>& config)
{
    if (!config) {
        share.UrlList.clear();
        share.TokenKeys = TokenKeyTable::missing(QStringLiteral("令牌密钥表有误：") + config.error());
        return;
    }
    share.UrlList = config->sectionValues(QStringLiteral("URL"));
    share.TokenKeys = TokenKeyTable::fromConfig(*config);
}

} // namespace morlix
