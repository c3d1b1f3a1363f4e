// SPDX-FileCopyrightText: 2026 Velmora maintainers <velmora@tarsilo.example>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QUrl>

namespace velmora {

// Sent with every publisher link; set when the main window is created.
inline QString ProductTag;

enum class PublisherPage {
    Update, // the site's front page, for the software-update button
    HealthGoods, // "/Links/Go.asp?ID=MTM"
    BeautyGoods, // "/Links/Go.asp?ID=MTQ"
};

// "http://" + host + the page's path and query + tag + version, joined as they are.
QString publisherAddress(PublisherPage page, const QString &productTag, const QString &version);

// Hands the address to the desktop's default handler and returns at once;
// whether a browser opened is not reported.
void openPublisherPage(PublisherPage page, const QString &version);

} // namespace velmora
