#include "collectionrows.h"

#include "collectionerror.h"

#include <algorithm>

namespace {

constexpr qsizetype kMaxTitle = 255;
const QStringList kDataColumns
    = {QStringLiteral("编号"), QStringLiteral("标题"), QStringLiteral("内容")};

// A surrogate without its partner has no UTF-8 form: the SQLite form and the text source would
// both lose it.
bool hasLoneSurrogate(const std::optional<QString> &text)
{
    return text && !text->isValidUtf16();
}

// SQLite measures a text only up to a NUL, so the window refuses a typed one; a file's alike.
bool hasNul(const std::optional<QString> &text)
{
    return text && text->contains(QChar::Null);
}

QString problemOf(const CollectionRow &row, const CollectionRow *previous)
{
    if (!row.problem.isEmpty())
        return row.problem;
    if (!row.id)
        return QStringLiteral("没有编号（NULL id）");
    if (previous && previous->id == row.id)
        return QStringLiteral("编号重复（duplicate id）");
    // No more code units than the limit: no more characters either.
    if (row.title && row.title->size() > kMaxTitle) {
        const qsizetype length = row.title->toUcs4().size();
        if (length > kMaxTitle)
            return QStringLiteral("标题长于 255 个字符（title of %1 characters）").arg(length);
    }
    if (hasLoneSurrogate(row.title) || hasLoneSurrogate(row.text))
        return QStringLiteral("文字含有不成对的代理码元（lone UTF-16 surrogate）");
    if (hasNul(row.title) || hasNul(row.text))
        return QStringLiteral("文字含有 NUL 字符（NUL character）");
    return {};
}

} // namespace

DecodedSize::DecodedSize(qsizetype fileSize)
    : m_limit(std::min(kMostDecoded, fileSize * kDecodedGrowth))
{
}

void DecodedSize::add(const std::optional<QString> &value)
{
    if (!value)
        return;
    m_total += value->size() * qsizetype(sizeof(QChar));
    if (m_total > m_limit)
        throw CollectionError(
            QStringLiteral("读出的文字超过了文件大小所允许的 %1 MB（more than %2 bytes of text "
                           "from a file of this size: repeated or computed values）")
                .arg(double(m_limit) / (1 << 20), 0, 'f', 1)
                .arg(m_limit));
}

void checkDataColumns(const QStringList &names)
{
    for (const QString &expected : kDataColumns) {
        if (!names.contains(expected))
            throw CollectionError(
                QStringLiteral("表 data 没有列 %1（no column \"%1\"）").arg(expected));
    }
    for (const QString &name : names) {
        if (!kDataColumns.contains(name) || names.count(name) > 1)
            throw CollectionError(
                QStringLiteral("表 data 有多余的列 %1（unexpected column \"%1\"）").arg(name));
    }
}

QList<Recipe> validatedCollection(QList<CollectionRow> rows)
{
    // Rows without an id come first, in the order read; stable, so a repeated id stays beside
    // its first occurrence.
    std::stable_sort(rows.begin(), rows.end(),
        [](const CollectionRow &a, const CollectionRow &b) { return a.id < b.id; });

    QList<Recipe> recipes;
    recipes.reserve(rows.size());
    QString first;
    qsizetype more = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const CollectionRow &row = rows[i];
        const QString problem = problemOf(row, i > 0 ? &rows[i - 1] : nullptr);
        if (problem.isEmpty()) {
            recipes.append({*row.id, row.title, row.text});
        } else if (first.isEmpty()) {
            first = row.id ? QStringLiteral("编号为 %1 的记录：%2").arg(*row.id).arg(problem)
                           : QStringLiteral("一条记录：%1").arg(problem);
        } else {
            ++more;
        }
    }
    if (more > 0)
        throw CollectionError(QStringLiteral("%1；另有 %2 条记录也有问题").arg(first).arg(more));
    if (!first.isEmpty())
        throw CollectionError(first);
    return recipes;
}
