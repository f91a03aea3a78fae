// A description frame through the whole window against the test auction house: set by the bulk
// change for three of five articles, its shipping line changed once in "Vorlagen...", the
// articles transferred and sent; then the bulk change undone.

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/auction_house_case.h"
#include "app/auction_house_window.h"
#include "app/bulk_edit_commands.h"
#include "app/bulk_edit_dialog.h"
#include "app/frames_window.h"
#include "app/table_grid.h"
#include "presentation/description_frames.h"
#include "store/description_frames.h"
#include "support/articles.h"

using namespace tellvaro;
using namespace tellvaro::test;

namespace {

const std::string kShop =
    "<h2>{Artikelname}</h2>\n{Beschreibung}\n<p>Startpreis: {Startpreis} EUR</p>\n"
    "<p id=\"versand\">Versand: {Versandpreis_1} EUR</p>\n"
    "<h3>Impressum</h3><p>Hans H\xC3\xA4ndler, Musterweg 1, 12345 Musterstadt</p>\n"
    "<h3>Widerrufsbelehrung</h3><p>Sie haben das Recht, binnen vierzehn Tagen ohne Angabe von "
    "Gr\xC3\xBCnden diesen Vertrag zu widerrufen.</p>\n";

const char* const kNames[] = {"Bett", "Lampe", "Sofa", "Tisch", "Uhr"};

std::string own_text(std::string_view name) {
  return "<p>" + std::string(name) + " aus Eiche, gut erhalten.</p>\r\nAbholung m\xC3\xB6glich.";
}

std::vector<store::Record> furniture() {
  std::vector<store::Record> out;
  for (const char* name : kNames) {
    store::Record r = complete_article(name);
    store::at(r, store::F::Beschreibung) = store::Value::text(own_text(name));
    store::at(r, store::F::Versandpreis_1) = store::Value::amount(4.9);
    out.push_back(std::move(r));
  }
  return out;
}

std::string text_of(const store::Record& r, store::F field) {
  return store::to_text(store::at(r, field), store::field_of(field));
}

// Artikelname -> description of every auction the seller listed.
std::map<std::string, std::string> listed() {
  std::map<std::string, std::string> out;
  for (const auto& row :
       admin_query("select title, description from tv_auktionshaus.auctions where id >= 1000"))
    out[row[0].value_or("")] = row[1].value_or("<keine>");
  return out;
}

}  // namespace

class FramesDbTest : public AuctionHouseCase {
  Q_OBJECT

 private slots:
  void aFrameSetForThreeChangedOnceSentAndTakenBack();
};

void FramesDbTest::aFrameSetForThreeChangedOnceSentAndTakenBack() {
  Fixture f;
  f.put(store::kArticleFile, furniture());
  session::Deployment d = test_deployment();
  d.web_url = std::string("https://") + host() + "/";
  auto& w = f.open(service_config(), active_seller(), d);
  f.ws->frames().save("Shop", kShop);
  store::Table& articles = f.store().articles;
  QCOMPARE(names_shown(articles), std::vector<std::string>(std::begin(kNames), std::end(kNames)));

  // Lampe, Sofa and Tisch get the frame in one bulk change.
  auto* grid = w.articleView()->grid();
  auto* selection = grid->selectionModel();
  selection->setCurrentIndex(grid->model()->index(1, 0),
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  for (int row : {2, 3})
    selection->select(grid->model()->index(row, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
  w.menus().bulk_edit->trigger();
  auto* dialog = w.bulkEditCommands()->dialog();
  QVERIFY(dialog);
  QComboBox* frame = dialog->frameBox();
  QCOMPARE(frame->accessibleName(), u("Vorlage"));
  QCOMPARE(dialog->frameChangeBox()->accessibleName(), u("Vorlage ändern"));
  QCOMPARE(frame->itemText(0), u("(keine Vorlage)"));
  frame->setCurrentIndex(frame->findText(u("Shop")));  // ticks "ändern" by itself
  QVERIFY(dialog->frameChangeBox()->isChecked());
  QTRY_COMPARE(dialog->summaryText(), u("3 Artikel, 1 Feld"));
  QCOMPARE(dialog->previewText(), u("Vorlage: (keine Vorlage) (3 Artikel) -> Shop"));
  QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
  QTRY_VERIFY(!w.bulkEditCommands()->dialog());
  QCOMPARE(f.dialogs.shown, std::vector<std::string>{});

  // The frame's shipping line changed once, in "Vorlagen...".
  app::FramesWindow* frames = w.openFrames();
  QCOMPARE(frames->list()->count(), 1);
  frames->list()->setCurrentRow(0);
  QCOMPARE(frames->chosen(), std::optional<std::string>("Shop"));
  std::string changed = kShop;
  changed.replace(changed.find("Versand: "), 9, "Versand versichert: ");
  frames->source()->setPlainText(QString::fromStdString(changed));
  frames->saveButton()->click();
  QCOMPARE(f.dialogs.shown, std::vector<std::string>{});
  frames->close();

  // What the previews show: the three framed with the new line, the two others their own text.
  std::map<std::string, std::string> framed;
  for (std::size_t r = 0; r < articles.count(); ++r) {
    const store::Record& article = articles.row(r);
    const std::string name = text_of(article, store::F::Artikelname);
    const std::string preview = presentation::description_preview(f.ws->frames(), article);
    const bool in_frame = name == "Lampe" || name == "Sofa" || name == "Tisch";
    QCOMPARE(preview.find("Versand versichert: 4.90 EUR") != std::string::npos, in_frame);
    QVERIFY(preview.find(own_text(name)) != std::string::npos);
    if (in_frame) framed[name] = f.ws->frames().framed(article).text;
  }
  QCOMPARE(framed.size(), std::size_t(3));

  // All five transferred and sent: the auctions carry what the previews showed.
  w.showView(MainWindow::View::Articles);
  f.dialogs.answers = {ports::Answer::Yes};
  w.articleView()->transferAllAction()->trigger();
  QCOMPARE(int(f.store().uploads.count()), 5);
  f.dialogs.shown.clear();
  w.showView(MainWindow::View::Uploads);
  w.uploadView()->sendAllButton()->click();
  QTRY_VERIFY_WITH_TIMEOUT(!f.ws->run_state().busy(), 60000);
  QVERIFY2(f.dialogs.shown.empty(), f.dialogs.shown.empty() ? "" : f.dialogs.shown[0].c_str());
  const auto sent = listed();
  QCOMPARE(sent.size(), std::size_t(5));
  for (const char* name : kNames) {
    const auto it = framed.find(name);
    QCOMPARE(sent.at(name), it == framed.end() ? own_text(name) : it->second);
  }
  QVERIFY(sent.at("Sofa").find("<h2>Sofa</h2>") != std::string::npos);
  QVERIFY(sent.at("Sofa").find("Startpreis: 1.00 EUR") != std::string::npos);
  QVERIFY(sent.at("Sofa").find("Versand versichert: 4.90 EUR") != std::string::npos);
  QVERIFY(sent.at("Sofa").find("Impressum") != std::string::npos);

  // The bulk change undone: every article its own text again, byte for byte.
  w.showView(MainWindow::View::Articles);
  QVERIFY(w.menus().bulk_undo->isEnabled());
  w.menus().bulk_undo->trigger();
  for (std::size_t r = 0; r < articles.count(); ++r) {
    const std::string name = text_of(articles.row(r), store::F::Artikelname);
    QCOMPARE(text_of(articles.row(r), store::F::Beschreibung), own_text(name));
  }
}

QTEST_MAIN(FramesDbTest)
#include "frames_db_test.moc"
