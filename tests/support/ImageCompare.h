// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QList>
#include <QPair>
#include <QRect>
#include <QRgb>

#include <algorithm>
#include <cmath>

// Peak signal-to-noise ratio in dB over the colour channels of pixel pairs;
// 99 for identical pixels. Above about 50 dB a difference cannot be seen.
inline double psnr(const QList<QPair<QRgb, QRgb>>& pairs)
{
    double sum = 0;
    for (const auto& [p, q] : pairs)
        for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
            sum += d * d;
    const double mse = sum / (3.0 * std::max<qsizetype>(1, pairs.size()));
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The same over the whole of `a` against the piece of `b` that starts at
// `bOffset`; 0 when that piece does not lie inside `b`.
inline double psnr(const QImage& a, const QImage& b, QPoint bOffset = {})
{
    if (a.isNull() || !b.rect().contains(QRect(bOffset, a.size())))
        return 0;
    QList<QPair<QRgb, QRgb>> pairs;
    pairs.reserve(qsizetype(a.width()) * a.height());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            pairs.append({a.pixel(x, y), b.pixel(bOffset.x() + x, bOffset.y() + y)});
    return psnr(pairs);
}
