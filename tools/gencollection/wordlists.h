#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The vocabulary of the sample collection. Nothing here may contain a search keyword unless the
// entry sits in a topic that is meant to be found by it: the generator checks every record.
namespace words {

struct Herb
{
    QString name;
    int grams = 0; // a usual amount in one recipe
    QString nature; // taste, nature and channels, as the 【药材功效解析】 sections quote them
};

struct Topic
{
    QStringList conditions; // what the recipe treats: name line and 主治
    QStringList effects;
    QStringList intros;
    QStringList symptoms;
    QStringList herbs;
    QStringList titleHints; // title words that make this topic the likely one
    bool external = false; // a liniment as often as a drink
};

extern const QList<Herb> herbs;
extern const QList<Topic> topics;

extern const QStringList genericSymptoms;
extern const QStringList genericIntros;
extern const QStringList quotedIntros; // the only texts with ASCII double quotes

extern const QStringList books;
extern const QStringList folkSources;

extern const QStringList methods; // {d}: days of steeping; the first is the shortest
extern const QStringList usages; // {n}: times a day, {m}: millilitres; the first is the shortest
extern const QStringList oldUsages; // for recipes weighed in 两 and 斤
extern const QStringList externalUsages;
extern const QStringList notes; // closing lines after "说明："
extern const QStringList remarks;
extern const QString bracketRemark; // the one full-width "［" of the collection
extern const QStringList prescriptionFollowUps;
extern const QStringList methodFollowUps;
extern const QStringList steps; // {a} {b}: herbs, {w}: the wine, {d}: days
extern const QStringList cautions;
extern const QStringList contraindications;
extern const QString annotation; // {a} {b} {c}: herbs, {e}: the effect

extern const QStringList shortTitles;
extern const QStringList functionTitles;
extern const QStringList keywordTitles;
extern const QStringList longTitles;

} // namespace words
