/*
 * Clamps the parsed number into range, so 150 in 0–99 gives 99; unparsable text becomes the
 * minimum.
 */
#include "widgets/whole_spin.h"

#include <algorithm>

namespace termika {

void WholeSpin::fixup(QString& input) const
{
    bool ok = false;
    const int v = input.trimmed().toInt(&ok);
    input = QString::number(ok ? std::clamp(v, minimum(), maximum()) : minimum());
}

} // namespace termika
