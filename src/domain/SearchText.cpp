/*
 * Folds texts to a plain lower-case form and tests a folded text against the words of a search.
 * The text must go through foldForSearch and the search through searchWords, since
 * matchesSearchWords compares characters as they stand.
 */
#include "SearchText.h"

namespace orvalia::domain {

QString foldForSearch(const QString &text) {
    // Plain ASCII is the common case: lower-cased without decomposing.
    bool plain = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            plain = false;
            break;
        }
    }
    if (plain)
        return text.toLower();
    // Compatibility decomposition also turns a no-break space into a plain one, so searchWords,
    // which folds before it splits, separates words there too.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
            category == QChar::Mark_Enclosing)
            continue;
        folded += c.toLower();
    }
    // Letters that do not decompose but are read as their plain form.
    folded.replace(QChar(0x00df), QStringLiteral("ss")); // ß
    folded.replace(QChar(0x0153), QStringLiteral("oe")); // œ
    folded.replace(QChar(0x00e6), QStringLiteral("ae")); // æ
    folded.replace(QChar(0x2019), QLatin1Char('\''));    // ’
    return folded;
}

QStringList searchWords(const QString &search) {
    QStringList words = foldForSearch(search).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString &word : words)
        word = word.trimmed();
    words.removeAll(QString());
    return words;
}

// Words match as substrings, in whatever order: "aub dup" finds "dupont-d'aubigne".
bool matchesSearchWords(const QString &foldedText, const QStringList &words) {
    for (const QString &word : words) {
        if (!foldedText.contains(word))
            return false;
    }
    return true;
}

} // namespace orvalia::domain
