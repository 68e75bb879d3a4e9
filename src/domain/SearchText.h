#pragma once

#include <QString>
#include <QStringList>

namespace orvalia::domain {

// A text as searches compare it: lower-case, without accents (é → e, Ç → c), so that "AUBIGNE"
// finds "DUPONT-D'AUBIGNÉ". Letters that have no plain form are kept as they are.
QString foldForSearch(const QString &text);

// The words of a search, each folded; blanks separate them.
QStringList searchWords(const QString &search);

// Whether a folded text holds every word of a search (an empty search matches everything).
bool matchesSearchWords(const QString &foldedText, const QStringList &words);

} // namespace orvalia::domain
