// Dutch message texts (windows-1252).  The country and currency names come from
// iso_data.inc; the names for a missing country or currency and the titles 1001 and 1113
// stay in English.
#include "iso_data.h"
#include "message_texts.h"

namespace elemval {
namespace {

// clang-format off
constexpr SourceText kDutchTexts[] = {
    {240, u8"Unknown country"},
    {414, u8"Unknown currency"},

    {1001, u8"Serial Shipping Container Code [n2+n18]"},
    {1002, u8"Globaal artikelnummer (GTIN) [n2+n14]"},
    {1003, u8"GTIN van de ingesloten handelseenheden [n2+n14]"},
    {1004, u8"Batch- of partijnummer [n2+an..20]"},
    {1005, u8"Productiedatum (JJMMDD) [n2+n6]"},
    {1006, u8"Vervaldatum betaling (JJMMDD) [n2+n6]"},
    {1007, u8"Verpakkingsdatum (JJMMDD) [n2+n6]"},
    {1008, u8"Ten minste houdbaar tot (JJMMDD) [n2+n6]"},
    {1009, u8"Uiterste gebruiksdatum (JJMMDD) [n2+n6]"},
    {1010, u8"Productvariant [n2+n2]"},
    {1011, u8"Serienummer [n2+an..20]"},
    {1012, u8"Secundaire gegevensvelden [n2+an..29]"},
    {1013, u8"Partijnummer (overgangsregeling) [n3+n..19]"},
    {1014, u8"Aanvullende productidentificatie van de fabrikant [n3+an..30]"},
    {1015, u8"Artikelnummer van de klant [n3+an..30]"},
    {1016, u8"Secundair serienummer [n3+an..30]"},
    {1017, u8"Verwijzing naar de bronentiteit [n3+an..30]"},
    {1018, u8"Uitgebreid identificatienummer [n3+n27]"},
    {1019, u8"Variabel aantal [n2+n..8]"},
    // Measures and areas: the fourth digit places the decimal point.
    {1020, u8"Nettogewicht - kilogram [n4+n6]"},  // 310n
    {1021, u8"Lengte of eerste dimensie - meter [n4+n6]"},  // 311n
    {1022, u8"Breedte, diameter of tweede dimensie - meter [n4+n6]"},  // 312n
    {1023, u8"Diepte, dikte, hoogte of derde dimensie - meter [n4+n6]"},  // 313n
    {1024, u8"Oppervlakte - vierkante meter [n4+n6]"},  // 314n
    {1025, u8"Nettovolume - liter [n4+n6]"},  // 315n
    {1026, u8"Nettovolume - kubieke meter [n4+n6]"},  // 316n
    {1027, u8"Nettogewicht - pond [n4+n6]"},  // 320n
    {1028, u8"Lengte of eerste dimensie - inch [n4+n6]"},  // 321n
    {1029, u8"Lengte of eerste dimensie - voet [n4+n6]"},  // 322n
    {1030, u8"Lengte of eerste dimensie - yard [n4+n6]"},  // 323n
    {1031, u8"Breedte, diameter of tweede dimensie - inch [n4+n6]"},  // 324n
    {1032, u8"Breedte, diameter of tweede dimensie - voet [n4+n6]"},  // 325n
    {1033, u8"Breedte, diameter of tweede dimensie - yard [n4+n6]"},  // 326n
    {1034, u8"Diepte, dikte, hoogte of derde dimensie - inch [n4+n6]"},  // 327n
    {1035, u8"Diepte, dikte, hoogte of derde dimensie - voet [n4+n6]"},  // 328n
    {1036, u8"Diepte, dikte, hoogte of derde dimensie - yard [n4+n6]"},  // 329n
    {1037, u8"Brutogewicht - kilogram [n4+n6]"},  // 330n
    {1038, u8"Lengte of eerste dimensie (logistiek) - meter [n4+n6]"},  // 331n
    {1039, u8"Breedte, diameter of tweede dimensie (logistiek) - meter [n4+n6]"},  // 332n
    {1040, u8"Diepte, dikte, hoogte of derde dimensie (logistiek) - meter [n4+n6]"},  // 333n
    {1041, u8"Oppervlakte (logistiek) - vierkante meter [n4+n6]"},  // 334n
    {1042, u8"Brutovolume - liter [n4+n6]"},  // 335n
    {1043, u8"Brutovolume - kubieke meter [n4+n6]"},  // 336n
    {1044, u8"Kilogram per vierkante meter [n4+n6]"},  // 337n
    {1045, u8"Brutogewicht - pond [n4+n6]"},  // 340n
    {1046, u8"Lengte of eerste dimensie (logistiek) - inch [n4+n6]"},  // 341n
    {1047, u8"Lengte of eerste dimensie (logistiek) - voet [n4+n6]"},  // 342n
    {1048, u8"Lengte of eerste dimensie (logistiek) - yard [n4+n6]"},  // 343n
    {1049, u8"Breedte, diameter of tweede dimensie (logistiek) - inch [n4+n6]"},  // 344n
    {1050, u8"Breedte, diameter of tweede dimensie (logistiek) - voet [n4+n6]"},  // 345n
    {1051, u8"Breedte, diameter of tweede dimensie (logistiek) - yard [n4+n6]"},  // 346n
    {1052, u8"Diepte, dikte, hoogte of derde dimensie (logistiek) - inch [n4+n6]"},  // 347n
    {1053, u8"Diepte, dikte, hoogte of derde dimensie (logistiek) - voet [n4+n6]"},  // 348n
    {1054, u8"Diepte, dikte, hoogte of derde dimensie (logistiek) - yard [n4+n6]"},  // 349n
    {1055, u8"Oppervlakte - vierkante inch [n4+n6]"},  // 350n
    {1056, u8"Oppervlakte - vierkante voet [n4+n6]"},  // 351n
    {1057, u8"Oppervlakte - vierkante yard [n4+n6]"},  // 352n
    {1058, u8"Oppervlakte (logistiek) - vierkante inch [n4+n6]"},  // 353n
    {1059, u8"Oppervlakte (logistiek) - vierkante voet [n4+n6]"},  // 354n
    {1060, u8"Oppervlakte (logistiek) - vierkante yard [n4+n6]"},  // 355n
    {1061, u8"Nettogewicht - troy ounce [n4+n6]"},  // 356n
    {1062, u8"Nettogewicht of -volume - ounce [n4+n6]"},  // 357n
    {1063, u8"Nettovolume - quart [n4+n6]"},  // 360n
    {1064, u8"Nettovolume - gallon (US) [n4+n6]"},  // 361n
    {1065, u8"Brutovolume - quart [n4+n6]"},  // 362n
    {1066, u8"Brutovolume - gallon (US) [n4+n6]"},  // 363n
    {1067, u8"Nettovolume - kubieke inch [n4+n6]"},  // 364n
    {1068, u8"Nettovolume - kubieke voet [n4+n6]"},  // 365n
    {1069, u8"Nettovolume - kubieke yard [n4+n6]"},  // 366n
    {1070, u8"Brutovolume - kubieke inch [n4+n6]"},  // 367n
    {1071, u8"Brutovolume - kubieke voet [n4+n6]"},  // 368n
    {1072, u8"Brutovolume - kubieke yard [n4+n6]"},  // 369n
    {1073, u8"Aantal ingesloten handelseenheden [n2+n..8]"},
    {1074, u8"Te betalen bedrag - één valutagebied [n4+n..15]"},
    {1075, u8"Te betalen bedrag met ISO-valutacode [n4+n3+n..15]"},
    {1076, u8"Te betalen bedrag van een variabele handelseenheid - één valutagebied [n4+n..15]"},
    {1077, u8"Te betalen bedrag van een variabele handelseenheid met ISO-valutacode [n4+n3+n..15]"},
    {1078, u8"Ordernummer van de klant [n3+an..30]"},
    {1079, u8"Globaal identificatienummer van de zending (GINC) [n3+an..30]"},
    {1080, u8"Globaal verzendingsnummer (GSIN) [n3+n17]"},
    {1081, u8"Routeringscode [n3+an..30]"},
    {1082, u8"Afleveren aan - globaal locatienummer (GLN) [n3+n13]"},
    {1083, u8"Factureren aan - globaal locatienummer (GLN) [n3+n13]"},
    {1084, u8"Gekocht bij - globaal locatienummer (GLN) [n3+n13]"},
    {1085, u8"Afleveren voor - doorsturen naar - globaal locatienummer (GLN) [n3+n13]"},
    {1086, u8"Identificatie van een fysieke locatie - globaal locatienummer (GLN) [n3+n13]"},
    {1087, u8"Globaal locatienummer (GLN) van de factuurverzender [n3+n13]"},
    {1088, u8"Afleveren aan - postcode binnen één postgebied [n3+an..20]"},
    {1089, u8"Afleveren aan - postcode met ISO-landcode [n3+n3+an..9]"},
    {1090, u8"Land van oorsprong van de handelseenheid [n3+n3]"},
    {1091, u8"Land van eerste bewerking [n3+n3+n..12]"},
    {1092, u8"Land van bewerking [n3+n3]"},
    {1093, u8"Land van uitsnijding [n3+n3]"},
    {1094, u8"Land van de volledige bewerkingsketen [n3+n3]"},
    {1095, u8"NAVO-voorraadnummer (NSN) [n4+n13]"},
    {1096, u8"VN/ECE-classificatie van karkassen en deelstukken [n4+an..30]"},
    {1097, u8"Nummer van de verwerker met ISO-landcode [n4+n3+an..27]"},
    {1098, u8"Rolproducten - breedte, lengte, kerndiameter, wikkelrichting, lassen [n4+n14]"},
    {1099, u8"Identificatie van een mobiele telefoon [n4+an..20]"},
    {1100, u8"Globale identificatie van herbruikbare objecten (GRAI) [n4+n14+an..16]"},
    {1101, u8"Globale identificatie van individuele objecten (GIAI) [n4+an..30]"},
    {1102, u8"Prijs per meeteenheid [n4+n6]"},
    {1103, u8"Identificatie van de componenten van een handelseenheid [n4+n14+n2+n2]"},
    {1104, u8"Internationaal bankrekeningnummer (IBAN) [n4+an..34]"},
    {1105, u8"Productiedatum en -tijd [n4+n8+n..4]"},
    {1106, u8"Globaal servicerelatienummer - ontvanger [n4+n18]"},
    {1107, u8"Referentienummer van de betaalopdracht [n4+an..25]"},
    {1108, u8"GS1-128 coupon, uitgebreide code - NSC + aanbiedingscode [n4+n1+n5]"},
    {1109, u8"GS1-128 coupon, uitgebreide code - NSC + aanbiedingscode + einde aanbieding [n4+n1+n5+n4]"},
    {1110, u8"GS1-128 coupon, uitgebreide code - NSC [n4+n1+n1]"},
    {1111, u8"Tussen handelspartners overeengekomen informatie [n2+an..30]"},
    {1112, u8"Bedrijfsinterne informatie [n2+an..30]"},
    {1113, u8"Unknown Application Identifier"},

    {1205, u8"wordt normaal gesproken zelfstandig verwerkt."},
    {1206, u8"moet samen met het aantal ingesloten handelseenheden (AI 37) worden verwerkt."},
    {1207, u8"wordt alleen in de gezondheidszorg gebruikt."},
    {1208, u8"identificeert het product naast zijn GTIN."},
    {1209, u8"wordt samen met de GTIN van het artikel gebruikt."},
    {1212, u8"wordt toegekend door de koper van de goederen."},
    {1213, u8"identificeert een zending van een of meer logistieke eenheden."},
    {1214, u8"dient voor de interne routering bij de ontvanger."},
    {1216, u8"kan samen met de tegelijk vereiste GTIN worden verwerkt."},
    {1218, u8"geldt alleen tussen de partners die het zijn overeengekomen."},

    {1301, u8"(AI-titel)"},
    {1302, u8"ISO-valutacode"},
    {1303, u8"Te betalen bedrag"},
    {1304, u8"ISO-landcode"},
    {1305, u8"Postcode"},
    {1306, u8"Nummer van de verwerker"},
    {1307, u8"Snijbreedte - mm"},
    {1308, u8"Werkelijke lengte - m"},
    {1309, u8"Kerndiameter - mm"},
    {1310, u8"Wikkelrichting"},
    {1311, u8"Aantal lassen"},
    {1312, u8"GRAI"},
    {1313, u8"Serienummer"},
    {1314, u8"GTIN"},
    {1315, u8"Componentnummer"},
    {1316, u8"Totaal aantal componenten"},
    {1317, u8"Datum (JJMMDD)"},
    {1318, u8"Tijd (UUMMSS)"},
    {1319, u8"GS1-prefix"},
    {1320, u8"Aanbiedingscode"},
    {1321, u8"Vervaldatum (MMJJ)"},
    {1322, u8"Opvulcijfer"},

    {1401, u8"Inhoud GS1 Databar 14/L:"},
    {1402, u8"Inhoud GS1 Databar Expanded:"},
    {1403, u8"Inhoud GS1-128:"},
    {1404, u8"GS1-128 inhoudsrapport"},
    {1405, u8"GS1 Databar inhoudsrapport"},
    {1406, u8"Pagina"},
    {1407, u8"Printerfout, de afdruktaak kan niet worden gestart."},
    {1408, u8"Afgedrukt:"},

    {1501, u8"Fouten"},
    {1502, u8"Velden"},
    {1503, u8"Veld"},
    {1504, u8"Waarde"},
    {1505, u8"AI"},
    {1506, u8"Goed"},
    {1507, u8"Fout"},
    {1508, u8"Waarschuwing"},
    {1509, u8"Geen fout"},
    {1510, u8"Slechte streepjescode"},

    {1601, u8"Buitenkant"},
    {1602, u8"Binnenkant"},
    {1603, u8"Richting niet bepaald"},
    {1604, u8"Onbekend aantal"},
    {1605, u8"Ongeldige datum"},

    {1701, u8"Onbekende fout"},
    {1702, u8"Waarschuwing: Onbekende AI"},
    {1703, u8"Waarschuwing: Verouderde AI"},
    {1704, u8"Fout: Ongewenste FNC1"},
    {1705, u8"Fout: Onjuist gegevensformaat"},
    {1706, u8"Fout: Onjuiste gegevenslengte"},
    {1707, u8"Fout: Onjuist controlecijfer"},
    {1708, u8"Fout: Niet-numeriek teken"},
    {1709, u8"Fout: Niet toegestaan teken"},
    {1710, u8"Fout: Ongeldige dag"},
    {1711, u8"Fout: Ongeldige maand"},
    {1712, u8"Fout: Ongeldig uur"},
    {1713, u8"Fout: Ongeldige minuut"},
    {1714, u8"Fout: Ongeldige seconde"},
    {1715, u8"Fout: Verlopen datum"},
    {1716, u8"Waarschuwing: Datum in de toekomst"},
    {1717, u8"Fout: Ongewenste haakjes"},
    {1718, u8"Fout: Onbekende ISO-landcode"},
    {1719, u8"Fout: Onbekende ISO-valutacode"},
    {1720, u8"Waarschuwing: Moet voorafgaan aan AI"},
    {1721, u8"Waarschuwing: Moet volgen op AI"},
    {1723, u8"Fout: FNC1 aan het einde ontbreekt"},
    {1724, u8"Geen Functie 1 aan het begin"},
    {1725, u8"mag niet samen voorkomen met AI"},
    {1726, u8"Geen GS1-128"},
    {1727, u8"Geen Application Identifiers"},

    {2000, u8"Variantnummer voor productie op bestelling [n3+n..6]"},
    {2001, u8"Vervaldatum en -tijd [n4+n10]"},
    {2002, u8"wordt alleen gebruikt met de GTIN van een op bestelling gemaakt artikel."},
    {2003, u8"GS1 Databar couponcode"},
};
// clang-format on

constexpr std::span<const SourceText> kDutchParts[] = {iso_data::kDutchIsoNames, kDutchTexts};
// Encodes every string of both parts into one constant byte array. The template argument
// text_byte_count(kDutchParts) must be a constant expression, so it is computed at compile time
// from the very list encode_texts receives. A longer or shorter Dutch text therefore resizes the
// array without any hand-kept count. The source strings are UTF-8 u8 literals, and
// CodePage::windows1252 is the requested target. Letters such as é in één and the plain ASCII of
// the other texts all exist in that code page. Being constexpr, any exception or non-constant
// operation encode_texts hits on these texts makes the build fail instead of the program.
constexpr auto kDutchBytes =
    encode_texts<text_byte_count(kDutchParts)>(kDutchParts, CodePage::windows1252);
// Turns the parts and their encoded bytes into the table of rows. It must come after kDutchBytes,
// because it reads that constexpr object, and a constant expression can only use variables already
// defined. The row count template argument is taken from kDutchParts, the same array given to
// encode_texts, so both steps see the ISO name part and kDutchTexts in one order. Both objects are
// in the unnamed namespace and cannot be named from other translation units.
constexpr auto kDutchTable = index_texts<text_row_count(kDutchParts)>(kDutchParts, kDutchBytes);
// Locks the row count so that an edit that adds or drops an entry is caught by the compiler.
// kDutchTexts holds 200 entries: 2 below 1000, 113 titles 1001–1113, 10 notes in 12xx, 22 field
// names in 13xx, 8 report texts in 14xx, 10 labels in 15xx, 5 texts in 16xx, 26 error texts
// 1701–1727 (no 1722), and 4 in 20xx. With one row per entry, iso_data::kDutchIsoNames supplies
// the remaining 412 of the 612, and the table carries one row beyond all entries. kDutchTexts has
// no 1722 or 1728 entry, so giving one of those a Dutch text means raising 612 as well.
static_assert(kDutchTable.size() == 612 + 1);

}  // namespace

// The single function with external linkage that hands out the Dutch rows. The std::span refers
// directly to kDutchTable, which has static storage duration as a namespace-scope constexpr
// object. The view never dangles, and repeated calls cost nothing beyond building the span. Rows
// are exposed as const TextRow, so they are read-only to callers. The span's length is 613, the
// 612 entries plus the extra row checked just above.
std::span<const TextRow> dutch_texts() { return kDutchTable; }

}  // namespace elemval
