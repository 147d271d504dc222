// The print module, loaded by printRecipeThroughDialog() on the first print: the one part of the
// program that links Qt Print Support.
#include "printondemand.h"
#include "recipeprint.h"

#include <QPrintDialog>
#include <QPrinter>

extern "C" Q_DECL_EXPORT void fangxiaPrintRecipe(
    QWidget *parent, const QString &title, const QString &text, QString *failure)
{
    static_assert(std::is_same_v<decltype(&fangxiaPrintRecipe), PrintRecipeEntry>);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    printer.setPageLayout(recipePageLayout());
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() == QDialog::Accepted && !printRecipe(&printer, title, text))
        *failure = QStringLiteral("无法打印：打印机未能开始打印");
}
