#pragma once

#include "recipe.h"

#include <QList>
#include <QString>

inline constexpr auto defaultSiteHost = "www.tanxishuwu.example";

// The sample collection that ships with the program: 955 made-up recipes with the shape of the
// original data, the same on every run. Throws std::runtime_error if the word lists cannot give
// that shape.
QList<Recipe> generateCollection(const QString &siteHost);

// A collection of any size for benchmarks: the sample, cut short or repeated with new titles.
QList<Recipe> scaledCollection(const QList<Recipe> &sample, int records);
