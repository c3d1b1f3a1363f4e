// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "links.h"

#include "publishersite.h"

#include <QDesktopServices>

namespace velmora {

QString publisherAddress(PublisherPage page, const QString &productTag, const QString &version)
{
    QLatin1String path;
    switch (page) {
    case PublisherPage::Update:
        path = QLatin1String("/?qq=");
        break;
    case PublisherPage::HealthGoods:
        path = QLatin1String("/Links/Go.asp?ID=MTM&qq=");
        break;
    case PublisherPage::BeautyGoods:
        path = QLatin1String("/Links/Go.asp?ID=MTQ&qq=");
        break;
    }
    return QLatin1String("http://") + QLatin1String(PublisherSiteHost) + path + productTag + version;
}

void openPublisherPage(PublisherPage page, const QString &version)
{
    QDesktopServices::openUrl(QUrl(publisherAddress(page, ProductTag, version)));
}

} // namespace velmora
