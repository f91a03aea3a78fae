#pragma once

// Category trees seeded into the test auction house, shared by the tests of the levels, the
// browser and the search. Each statement replaces the whole tree (admin_exec).

#include <string>

#include "catalogue/categories.h"

namespace tellvaro::test {

// Auto > Teile > Reifen|Felgen, Auto > Zubehör; Bücher is a leaf at level 1; Tiefe runs seven
// levels deep with two entries below level 5.
inline constexpr const char* kBrowseTree =
    "delete from tv_auktionshaus.categories;"
    "insert into tv_auktionshaus.categories (cat_id, parent_id, cat_name) values"
    " (1,0,'Auto'),(2,1,'Teile'),(3,2,'Reifen'),(4,2,'Felgen'),(5,1,'Zubehör'),(6,0,'Bücher'),"
    " (10,0,'Tiefe'),(11,10,'T2'),(12,11,'T3'),(13,12,'T4'),(14,13,'T5'),(15,13,'T5b'),"
    " (16,14,'T6'),(17,16,'T7'),(18,14,'T6b'),"
    " (30,31,'Waise'),(31,30,'Waise2'),(40,40,'Selbst')";

// Tiefe runs seven levels deep; Waise and Kreis never reach the top; names with an apostrophe,
// a percent sign and an underscore.
inline constexpr const char* kSearchTree =
    "delete from tv_auktionshaus.categories;"
    "insert into tv_auktionshaus.categories (cat_id, parent_id, cat_name) values"
    " (1,0,'Auto & Motorrad'),(2,1,'Ersatzteile'),(3,2,'Zündkerzen'),(4,2,'ZÜNDSPULEN'),"
    " (5,0,'Kinder''s Welt'),(6,5,'Kinder''s Spielzeug'),(7,0,'100% Baumwolle'),"
    " (8,0,'a_b_c'),"
    " (10,0,'Tiefe'),(11,10,'T2'),(12,11,'T3'),(13,12,'T4'),(14,13,'T5'),(16,14,'T6'),"
    " (17,16,'Tiefste Stufe'),"
    " (30,31,'Waise eins'),(31,30,'Waise zwei'),(40,40,'Kreis')";

// An entry as name and whether it has sub-categories (" +"), the part the server decides.
inline std::string marked(const catalogue::CategoryEntry& e) {
  return e.cat_name + (e.has_children ? " +" : "");
}

}  // namespace tellvaro::test
