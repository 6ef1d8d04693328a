// German message texts (windows-1252).  The country and currency names come from
// iso_data.inc.  "DB" (Datenbezeichner) is the German for AI.
#include "iso_data.h"
#include "message_texts.h"

namespace elemval {
namespace {

// clang-format off
constexpr SourceText kGermanTexts[] = {
    {240, u8"Unbekanntes Land"},
    {414, u8"Unbekannte Währung"},

    {1001, u8"Nummer der Versandeinheit (SSCC) [n2+n18]"},
    {1002, u8"Globale Artikelnummer (GTIN) [n2+n14]"},
    {1003, u8"GTIN der enthaltenen Handelseinheiten [n2+n14]"},
    {1004, u8"Chargennummer [n2+an..20]"},
    {1005, u8"Herstellungsdatum (JJMMTT) [n2+n6]"},
    {1006, u8"Fälligkeitsdatum (JJMMTT) [n2+n6]"},
    {1007, u8"Verpackungsdatum (JJMMTT) [n2+n6]"},
    {1008, u8"Mindesthaltbarkeitsdatum (JJMMTT) [n2+n6]"},
    {1009, u8"Verfallsdatum (JJMMTT) [n2+n6]"},
    {1010, u8"Produktvariante [n2+n2]"},
    {1011, u8"Seriennummer [n2+an..20]"},
    {1012, u8"Sekundäre Datenfelder [n2+an..29]"},
    {1013, u8"Chargennummer (Übergangslösung) [n3+n..19]"},
    {1014, u8"Zusätzliche Produktidentifikation des Herstellers [n3+an..30]"},
    {1015, u8"Artikelnummer des Kunden [n3+an..30]"},
    {1016, u8"Sekundäre Seriennummer [n3+an..30]"},
    {1017, u8"Referenz auf die Ursprungseinheit [n3+an..30]"},
    {1018, u8"Erweiterte Identifikationsnummer [n3+n27]"},
    {1019, u8"Variable Menge [n2+n..8]"},
    // Measures and areas: the fourth digit places the decimal point.
    {1020, u8"Nettogewicht - Kilogramm [n4+n6]"},  // 310n
    {1021, u8"Länge oder erste Dimension - Meter [n4+n6]"},  // 311n
    {1022, u8"Breite, Durchmesser oder zweite Dimension - Meter [n4+n6]"},  // 312n
    {1023, u8"Tiefe, Dicke, Höhe oder dritte Dimension - Meter [n4+n6]"},  // 313n
    {1024, u8"Fläche - Quadratmeter [n4+n6]"},  // 314n
    {1025, u8"Nettovolumen - Liter [n4+n6]"},  // 315n
    {1026, u8"Nettovolumen - Kubikmeter [n4+n6]"},  // 316n
    {1027, u8"Nettogewicht - Pfund [n4+n6]"},  // 320n
    {1028, u8"Länge oder erste Dimension - Zoll [n4+n6]"},  // 321n
    {1029, u8"Länge oder erste Dimension - Fuß [n4+n6]"},  // 322n
    {1030, u8"Länge oder erste Dimension - Yards [n4+n6]"},  // 323n
    {1031, u8"Breite, Durchmesser oder zweite Dimension - Zoll [n4+n6]"},  // 324n
    {1032, u8"Breite, Durchmesser oder zweite Dimension - Fuß [n4+n6]"},  // 325n
    {1033, u8"Breite, Durchmesser oder zweite Dimension - Yards [n4+n6]"},  // 326n
    {1034, u8"Tiefe, Dicke, Höhe oder dritte Dimension - Zoll [n4+n6]"},  // 327n
    {1035, u8"Tiefe, Dicke, Höhe oder dritte Dimension - Fuß [n4+n6]"},  // 328n
    {1036, u8"Tiefe, Dicke, Höhe oder dritte Dimension - Yards [n4+n6]"},  // 329n
    {1037, u8"Bruttogewicht - Kilogramm [n4+n6]"},  // 330n
    {1038, u8"Länge oder erste Dimension (Logistik) - Meter [n4+n6]"},  // 331n
    {1039, u8"Breite, Durchmesser oder zweite Dimension (Logistik) - Meter [n4+n6]"},  // 332n
    {1040, u8"Tiefe, Dicke, Höhe oder dritte Dimension (Logistik) - Meter [n4+n6]"},  // 333n
    {1041, u8"Fläche (Logistik) - Quadratmeter [n4+n6]"},  // 334n
    {1042, u8"Bruttovolumen - Liter [n4+n6]"},  // 335n
    {1043, u8"Bruttovolumen - Kubikmeter [n4+n6]"},  // 336n
    {1044, u8"Kilogramm pro Quadratmeter [n4+n6]"},  // 337n
    {1045, u8"Bruttogewicht - Pfund [n4+n6]"},  // 340n
    {1046, u8"Länge oder erste Dimension (Logistik) - Zoll [n4+n6]"},  // 341n
    {1047, u8"Länge oder erste Dimension (Logistik) - Fuß [n4+n6]"},  // 342n
    {1048, u8"Länge oder erste Dimension (Logistik) - Yards [n4+n6]"},  // 343n
    {1049, u8"Breite, Durchmesser oder zweite Dimension (Logistik) - Zoll [n4+n6]"},  // 344n
    {1050, u8"Breite, Durchmesser oder zweite Dimension (Logistik) - Fuß [n4+n6]"},  // 345n
    {1051, u8"Breite, Durchmesser oder zweite Dimension (Logistik) - Yards [n4+n6]"},  // 346n
    {1052, u8"Tiefe, Dicke, Höhe oder dritte Dimension (Logistik) - Zoll [n4+n6]"},  // 347n
    {1053, u8"Tiefe, Dicke, Höhe oder dritte Dimension (Logistik) - Fuß [n4+n6]"},  // 348n
    {1054, u8"Tiefe, Dicke, Höhe oder dritte Dimension (Logistik) - Yards [n4+n6]"},  // 349n
    {1055, u8"Fläche - Quadratzoll [n4+n6]"},  // 350n
    {1056, u8"Fläche - Quadratfuß [n4+n6]"},  // 351n
    {1057, u8"Fläche - Quadratyards [n4+n6]"},  // 352n
    {1058, u8"Fläche (Logistik) - Quadratzoll [n4+n6]"},  // 353n
    {1059, u8"Fläche (Logistik) - Quadratfuß [n4+n6]"},  // 354n
    {1060, u8"Fläche (Logistik) - Quadratyards [n4+n6]"},  // 355n
    {1061, u8"Nettogewicht - Feinunzen [n4+n6]"},  // 356n
    {1062, u8"Nettogewicht oder -volumen - Unzen [n4+n6]"},  // 357n
    {1063, u8"Nettovolumen - Quarts [n4+n6]"},  // 360n
    {1064, u8"Nettovolumen - Gallonen (US) [n4+n6]"},  // 361n
    {1065, u8"Bruttovolumen - Quarts [n4+n6]"},  // 362n
    {1066, u8"Bruttovolumen - Gallonen (US) [n4+n6]"},  // 363n
    {1067, u8"Nettovolumen - Kubikzoll [n4+n6]"},  // 364n
    {1068, u8"Nettovolumen - Kubikfuß [n4+n6]"},  // 365n
    {1069, u8"Nettovolumen - Kubikyards [n4+n6]"},  // 366n
    {1070, u8"Bruttovolumen - Kubikzoll [n4+n6]"},  // 367n
    {1071, u8"Bruttovolumen - Kubikfuß [n4+n6]"},  // 368n
    {1072, u8"Bruttovolumen - Kubikyards [n4+n6]"},  // 369n
    {1073, u8"Anzahl der enthaltenen Handelseinheiten [n2+n..8]"},
    {1074, u8"Zahlbetrag - einheitliches Währungsgebiet [n4+n..15]"},
    {1075, u8"Zahlbetrag mit ISO-Währungscode [n4+n3+n..15]"},
    {1076, u8"Zahlbetrag einer variablen Handelseinheit - einheitliches Währungsgebiet [n4+n..15]"},
    {1077, u8"Zahlbetrag einer variablen Handelseinheit mit ISO-Währungscode [n4+n3+n..15]"},
    {1078, u8"Bestellnummer des Kunden [n3+an..30]"},
    {1079, u8"Globale Identifikationsnummer der Sendung (GINC) [n3+an..30]"},
    {1080, u8"Globale Lieferungsnummer (GSIN) [n3+n17]"},
    {1081, u8"Routing-Code [n3+an..30]"},
    {1082, u8"Lieferanschrift - Globale Lokationsnummer (GLN) [n3+n13]"},
    {1083, u8"Rechnungsempfänger - Globale Lokationsnummer (GLN) [n3+n13]"},
    {1084, u8"Gekauft bei - Globale Lokationsnummer (GLN) [n3+n13]"},
    {1085, u8"Liefern für - Weiterleiten an - Globale Lokationsnummer (GLN) [n3+n13]"},
    {1086, u8"Identifikation eines physischen Orts - Globale Lokationsnummer (GLN) [n3+n13]"},
    {1087, u8"Globale Lokationsnummer (GLN) des Rechnungsstellers [n3+n13]"},
    {1088, u8"Lieferanschrift - Postleitzahl im Inland [n3+an..20]"},
    {1089, u8"Lieferanschrift - Postleitzahl mit ISO-Ländercode [n3+n3+an..9]"},
    {1090, u8"Ursprungsland der Handelseinheit [n3+n3]"},
    {1091, u8"Land der ersten Verarbeitung [n3+n3+n..12]"},
    {1092, u8"Land der Verarbeitung [n3+n3]"},
    {1093, u8"Land der Zerlegung [n3+n3]"},
    {1094, u8"Land der gesamten Verarbeitungskette [n3+n3]"},
    {1095, u8"NATO-Versorgungsnummer (NSN) [n4+n13]"},
    {1096, u8"UN/ECE-Klassifizierung von Schlachtkörpern und Teilstücken [n4+an..30]"},
    {1097, u8"Nummer des Verarbeiters mit ISO-Ländercode [n4+n3+an..27]"},
    {1098, u8"Rollenware - Breite, Länge, Kerndurchmesser, Wickelrichtung, Spleiße [n4+n14]"},
    {1099, u8"Kennung eines Mobiltelefons [n4+an..20]"},
    {1100, u8"Globale Mehrweg-Behälter-Identifikation (GRAI) [n4+n14+an..16]"},
    {1101, u8"Globale Individuelle Objekt-Identifikation (GIAI) [n4+an..30]"},
    {1102, u8"Preis pro Maßeinheit [n4+n6]"},
    {1103, u8"Identifikation der Komponenten einer Handelseinheit [n4+n14+n2+n2]"},
    {1104, u8"Internationale Bankkontonummer (IBAN) [n4+an..34]"},
    {1105, u8"Herstellungsdatum und -uhrzeit [n4+n8+n..4]"},
    {1106, u8"Globale Servicebeziehungsnummer - Empfänger [n4+n18]"},
    {1107, u8"Referenznummer des Zahlscheins [n4+an..25]"},
    {1108, u8"GS1-128 Coupon, erweiterter Code - NSC + Angebotscode [n4+n1+n5]"},
    {1109, u8"GS1-128 Coupon, erweiterter Code - NSC + Angebotscode + Angebotsende [n4+n1+n5+n4]"},
    {1110, u8"GS1-128 Coupon, erweiterter Code - NSC [n4+n1+n1]"},
    {1111, u8"Zwischen Handelspartnern vereinbarte Information [n2+an..30]"},
    {1112, u8"Unternehmensinterne Information [n2+an..30]"},
    {1113, u8"Unbekannter Datenbezeichner"},

    {1205, u8"wird normalerweise unabhängig verarbeitet."},
    {1206, u8"muss zusammen mit der Anzahl der enthaltenen Einheiten (DB 37) verarbeitet werden."},
    {1207, u8"wird nur im Gesundheitswesen verwendet."},
    {1208, u8"identifiziert das Produkt zusätzlich zur GTIN."},
    {1209, u8"wird zusammen mit der GTIN des Artikels verwendet."},
    {1212, u8"wird vom Käufer der Ware vergeben."},
    {1213, u8"identifiziert eine Sendung aus einer oder mehreren Versandeinheiten."},
    {1214, u8"dient der internen Weiterleitung beim Empfänger."},
    {1216, u8"kann zusammen mit der gleichzeitig erforderlichen GTIN verarbeitet werden."},
    {1218, u8"gilt nur zwischen den Partnern, die ihn vereinbart haben."},

    {1301, u8"(DB-Titel)"},
    {1302, u8"ISO-Währungscode"},
    {1303, u8"Zahlbetrag"},
    {1304, u8"ISO-Ländercode"},
    {1305, u8"Postleitzahl"},
    {1306, u8"Nummer des Verarbeiters"},
    {1307, u8"Schnittbreite - mm"},
    {1308, u8"Tatsächliche Länge - m"},
    {1309, u8"Kerndurchmesser - mm"},
    {1310, u8"Wickelrichtung"},
    {1311, u8"Anzahl der Spleiße"},
    {1312, u8"GRAI"},
    {1313, u8"Seriennummer"},
    {1314, u8"GTIN"},
    {1315, u8"Komponentennummer"},
    {1316, u8"Anzahl der Komponenten"},
    {1317, u8"Datum (JJMMTT)"},
    {1318, u8"Uhrzeit (HHMMSS)"},
    {1319, u8"GS1-Präfix"},
    {1320, u8"Angebotscode"},
    {1321, u8"Verfall (MMJJ)"},
    {1322, u8"Füllziffer"},

    {1401, u8"GS1 Databar 14/L Inhalt:"},
    {1402, u8"GS1 Databar Expanded Inhalt:"},
    {1403, u8"GS1-128 Inhalt:"},
    {1404, u8"GS1-128 Datenbericht"},
    {1405, u8"GS1 Databar Datenbericht"},
    {1406, u8"Seite"},
    {1407, u8"Druckerfehler, der Druckauftrag kann nicht gestartet werden."},
    {1408, u8"Gedruckt:"},

    {1501, u8"Fehler"},
    {1502, u8"Felder"},
    {1503, u8"Feld"},
    {1504, u8"Wert"},
    {1505, u8"DB"},
    {1506, u8"Bestanden"},
    {1507, u8"Nicht bestanden"},
    {1508, u8"Warnung"},
    {1509, u8"Kein Fehler"},
    {1510, u8"Fehlerhafter Strichcode"},

    {1601, u8"Außen"},
    {1602, u8"Innen"},
    {1603, u8"Richtung nicht festgelegt"},
    {1604, u8"Unbekannte Anzahl"},
    {1605, u8"Ungültiges Datum"},

    {1701, u8"Unbekannter Fehler"},
    {1702, u8"Fehler: unbekannter DB"},
    {1703, u8"Warnung: veralteter DB"},
    {1704, u8"Fehler: unerwünschtes FNC1"},
    {1705, u8"Fehler: falsches Datenformat"},
    {1706, u8"Fehler: falsche Datenlänge"},
    {1707, u8"Fehler: falsche Prüfziffer"},
    {1708, u8"Fehler: nicht numerisches Zeichen"},
    {1709, u8"Fehler: unzulässiges Zeichen"},
    {1710, u8"Fehler: ungültiger Tag"},
    {1711, u8"Fehler: ungültiger Monat"},
    {1712, u8"Fehler: ungültige Stunde"},
    {1713, u8"Fehler: ungültige Minute"},
    {1714, u8"Fehler: ungültige Sekunde"},
    {1715, u8"Fehler: Datum überschritten"},
    {1716, u8"Warnung: Datum in der Zukunft"},
    {1717, u8"Fehler: unerwünschte Klammern"},
    {1718, u8"Fehler: unbekannter ISO-Ländercode"},
    {1719, u8"Fehler: unbekannter ISO-Währungscode"},
    {1720, u8"Warnung: sollte vor dem DB stehen"},
    {1721, u8"Warnung: sollte nach dem DB stehen"},
    {1723, u8"Fehler: FNC1 am Ende fehlt"},
    {1724, u8"Kein führendes Funktionszeichen 1"},
    {1725, u8"darf nicht zusammen stehen mit DB"},
    {1726, u8"Kein GS1-128"},
    {1727, u8"Keine Datenbezeichner"},

    {2000, u8"Variantennummer für Auftragsfertigung [n3+n..6]"},
    {2001, u8"Verfallsdatum und -uhrzeit [n4+n10]"},
    {2002, u8"wird nur mit der GTIN eines auftragsgefertigten Artikels verwendet."},
    {2003, u8"GS1 Databar Coupon-Code"},
};
// clang-format on

constexpr std::span<const SourceText> kGermanParts[] = {iso_data::kGermanIsoNames, kGermanTexts};
// Encodes every text of both parts, ISO names first, into one windows-1252 buffer at compile time.
// Each character becomes one byte, each text ends in a zero, and one extra zero serves the closing
// row. The size comes from text_byte_count, which counts characters rather than UTF-8 bytes.
// "Fläche" is seven UTF-8 bytes but six characters, so it takes seven bytes with its terminator. A
// character that windows-1252 cannot hold, or a NUL inside a text, throws during constant
// evaluation and so stops the build instead of producing a wrong byte.
constexpr auto kGermanBytes =
    encode_texts<text_byte_count(kGermanParts)>(kGermanParts, CodePage::windows1252);
// Builds one row per source text, each pointing into kGermanBytes, in the order the parts list
// them, and closes the table with {-1, ""}. find_text returns the first row with a matching id, so
// an ISO name wins over any later row that reuses its id. The scan also stops at the first empty
// text, so no entry here may be empty. Ids that this table lacks but English has, such as 1220 or
// 1722, are answered by AI_GetString from the English table.
constexpr auto kGermanTable = index_texts<text_row_count(kGermanParts)>(kGermanParts, kGermanBytes);
// Guards the row count, the extra row being the closing {-1, ""}. Adding or removing a German
// text, or a change in the number of generated German ISO names, fails this assertion until the
// number is updated.
static_assert(kGermanTable.size() == 612 + 1);

}  // namespace

// The span includes the closing row, as message_texts.h requires. The rows and the bytes they
// point to are namespace-scope constants that last for the whole run, so callers may keep the
// returned text pointers.
std::span<const TextRow> german_texts() { return kGermanTable; }

}  // namespace elemval
