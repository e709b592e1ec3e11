#include "ui/desktop.h"

#include <QDesktopServices>
#include <QUrl>

namespace lantrov::ui {

namespace {

std::function<void(const QString&)>& Opener()
{
    static std::function<void(const QString&)> opener;
    return opener;
}

}  // namespace

void Open_Url(const QString& url)
{
    if (Opener()) {
        Opener()(url);
    } else {
        QDesktopServices::openUrl(QUrl(url));
    }
}

void Set_Url_Opener(std::function<void(const QString&)> opener)
{
    Opener() = std::move(opener);
}

}  // namespace lantrov::ui
