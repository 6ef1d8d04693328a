// Polish message texts (windows-1250).  Country and currency names fall back to English.
#include "message_texts.h"

namespace elemval {
namespace {

// clang-format off
constexpr SourceText kPolishTexts[] = {
    {414, u8"Nieznana waluta"},

    {1001, u8"Seryjny numer jednostki wysyłkowej (SSCC) [n2+n18]"},
    {1002, u8"Globalny numer jednostki handlowej (GTIN) [n2+n14]"},
    {1003, u8"GTIN zawartych jednostek handlowych [n2+n14]"},
    {1004, u8"Numer partii [n2+an..20]"},
    {1005, u8"Data produkcji (RRMMDD) [n2+n6]"},
    {1006, u8"Termin płatności (RRMMDD) [n2+n6]"},
    {1007, u8"Data pakowania (RRMMDD) [n2+n6]"},
    {1008, u8"Data minimalnej trwałości (RRMMDD) [n2+n6]"},
    {1009, u8"Data ważności (RRMMDD) [n2+n6]"},
    {1010, u8"Wariant produktu [n2+n2]"},
    {1011, u8"Numer seryjny [n2+an..20]"},
    {1012, u8"Pola danych dodatkowych [n2+an..29]"},
    {1013, u8"Numer partii (stosowanie przejściowe) [n3+n..19]"},
    {1014, u8"Dodatkowa identyfikacja produktu nadana przez producenta [n3+an..30]"},
    {1015, u8"Numer części klienta [n3+an..30]"},
    {1016, u8"Dodatkowy numer seryjny [n3+an..30]"},
    {1017, u8"Odniesienie do jednostki źródłowej [n3+an..30]"},
    {1018, u8"Rozszerzony numer identyfikacyjny [n3+n27]"},
    {1019, u8"Zmienna liczba [n2+n..8]"},
    // Measures and areas: the fourth digit places the decimal point.
    {1020, u8"Waga netto - kilogramy [n4+n6]"},  // 310n
    {1021, u8"Długość lub pierwszy wymiar - metry [n4+n6]"},  // 311n
    {1022, u8"Szerokość, średnica lub drugi wymiar - metry [n4+n6]"},  // 312n
    {1023, u8"Głębokość, grubość, wysokość lub trzeci wymiar - metry [n4+n6]"},  // 313n
    {1024, u8"Powierzchnia - metry kwadratowe [n4+n6]"},  // 314n
    {1025, u8"Objętość netto - litry [n4+n6]"},  // 315n
    {1026, u8"Objętość netto - metry sześcienne [n4+n6]"},  // 316n
    {1027, u8"Waga netto - funty [n4+n6]"},  // 320n
    {1028, u8"Długość lub pierwszy wymiar - cale [n4+n6]"},  // 321n
    {1029, u8"Długość lub pierwszy wymiar - stopy [n4+n6]"},  // 322n
    {1030, u8"Długość lub pierwszy wymiar - jardy [n4+n6]"},  // 323n
    {1031, u8"Szerokość, średnica lub drugi wymiar - cale [n4+n6]"},  // 324n
    {1032, u8"Szerokość, średnica lub drugi wymiar - stopy [n4+n6]"},  // 325n
    {1033, u8"Szerokość, średnica lub drugi wymiar - jardy [n4+n6]"},  // 326n
    {1034, u8"Głębokość, grubość, wysokość lub trzeci wymiar - cale [n4+n6]"},  // 327n
    {1035, u8"Głębokość, grubość, wysokość lub trzeci wymiar - stopy [n4+n6]"},  // 328n
    {1036, u8"Głębokość, grubość, wysokość lub trzeci wymiar - jardy [n4+n6]"},  // 329n
    {1037, u8"Waga brutto - kilogramy [n4+n6]"},  // 330n
    {1038, u8"Długość lub pierwszy wymiar (logistyka) - metry [n4+n6]"},  // 331n
    {1039, u8"Szerokość, średnica lub drugi wymiar (logistyka) - metry [n4+n6]"},  // 332n
    {1040, u8"Głębokość, grubość, wysokość lub trzeci wymiar (logistyka) - metry [n4+n6]"},  // 333n
    {1041, u8"Powierzchnia (logistyka) - metry kwadratowe [n4+n6]"},  // 334n
    {1042, u8"Objętość brutto - litry [n4+n6]"},  // 335n
    {1043, u8"Objętość brutto - metry sześcienne [n4+n6]"},  // 336n
    {1044, u8"Kilogramy na metr kwadratowy [n4+n6]"},  // 337n
    {1045, u8"Waga brutto - funty [n4+n6]"},  // 340n
    {1046, u8"Długość lub pierwszy wymiar (logistyka) - cale [n4+n6]"},  // 341n
    {1047, u8"Długość lub pierwszy wymiar (logistyka) - stopy [n4+n6]"},  // 342n
    {1048, u8"Długość lub pierwszy wymiar (logistyka) - jardy [n4+n6]"},  // 343n
    {1049, u8"Szerokość, średnica lub drugi wymiar (logistyka) - cale [n4+n6]"},  // 344n
    {1050, u8"Szerokość, średnica lub drugi wymiar (logistyka) - stopy [n4+n6]"},  // 345n
    {1051, u8"Szerokość, średnica lub drugi wymiar (logistyka) - jardy [n4+n6]"},  // 346n
    {1052, u8"Głębokość, grubość, wysokość lub trzeci wymiar (logistyka) - cale [n4+n6]"},  // 347n
    {1053, u8"Głębokość, grubość, wysokość lub trzeci wymiar (logistyka) - stopy [n4+n6]"},  // 348n
    {1054, u8"Głębokość, grubość, wysokość lub trzeci wymiar (logistyka) - jardy [n4+n6]"},  // 349n
    {1055, u8"Powierzchnia - cale kwadratowe [n4+n6]"},  // 350n
    {1056, u8"Powierzchnia - stopy kwadratowe [n4+n6]"},  // 351n
    {1057, u8"Powierzchnia - jardy kwadratowe [n4+n6]"},  // 352n
    {1058, u8"Powierzchnia (logistyka) - cale kwadratowe [n4+n6]"},  // 353n
    {1059, u8"Powierzchnia (logistyka) - stopy kwadratowe [n4+n6]"},  // 354n
    {1060, u8"Powierzchnia (logistyka) - jardy kwadratowe [n4+n6]"},  // 355n
    {1061, u8"Waga netto - uncje trojańskie [n4+n6]"},  // 356n
    {1062, u8"Waga lub objętość netto - uncje [n4+n6]"},  // 357n
    {1063, u8"Objętość netto - kwarty [n4+n6]"},  // 360n
    {1064, u8"Objętość netto - galony (US) [n4+n6]"},  // 361n
    {1065, u8"Objętość brutto - kwarty [n4+n6]"},  // 362n
    {1066, u8"Objętość brutto - galony (US) [n4+n6]"},  // 363n
    {1067, u8"Objętość netto - cale sześcienne [n4+n6]"},  // 364n
    {1068, u8"Objętość netto - stopy sześcienne [n4+n6]"},  // 365n
    {1069, u8"Objętość netto - jardy sześcienne [n4+n6]"},  // 366n
    {1070, u8"Objętość brutto - cale sześcienne [n4+n6]"},  // 367n
    {1071, u8"Objętość brutto - stopy sześcienne [n4+n6]"},  // 368n
    {1072, u8"Objętość brutto - jardy sześcienne [n4+n6]"},  // 369n
    {1073, u8"Liczba zawartych jednostek handlowych [n2+n..8]"},
    {1074, u8"Kwota do zapłaty - jeden obszar walutowy [n4+n..15]"},
    {1075, u8"Kwota do zapłaty z kodem waluty ISO [n4+n3+n..15]"},
    {1076, u8"Kwota do zapłaty za jednostkę o zmiennej ilości - jeden obszar walutowy [n4+n..15]"},
    {1077, u8"Kwota do zapłaty za jednostkę o zmiennej ilości z kodem waluty ISO [n4+n3+n..15]"},
    {1078, u8"Numer zamówienia klienta [n3+an..30]"},
    {1079, u8"Globalny numer identyfikacyjny przesyłki (GINC) [n3+an..30]"},
    {1080, u8"Globalny numer identyfikacyjny wysyłki (GSIN) [n3+n17]"},
    {1081, u8"Kod trasy [n3+an..30]"},
    {1082, u8"Dostawa do - globalny numer lokalizacyjny (GLN) [n3+n13]"},
    {1083, u8"Faktura dla - globalny numer lokalizacyjny (GLN) [n3+n13]"},
    {1084, u8"Kupione od - globalny numer lokalizacyjny (GLN) [n3+n13]"},
    {1085, u8"Dostawa dla - przekazać do - globalny numer lokalizacyjny (GLN) [n3+n13]"},
    {1086, u8"Identyfikacja lokalizacji fizycznej - globalny numer lokalizacyjny (GLN) [n3+n13]"},
    {1087, u8"Globalny numer lokalizacyjny (GLN) wystawcy faktury [n3+n13]"},
    {1088, u8"Dostawa do - kod pocztowy w obrębie jednego urzędu pocztowego [n3+an..20]"},
    {1089, u8"Dostawa do - kod pocztowy z kodem kraju ISO [n3+n3+an..9]"},
    {1090, u8"Kraj pochodzenia jednostki handlowej [n3+n3]"},
    {1091, u8"Kraj wstępnego przetworzenia [n3+n3+n..12]"},
    {1092, u8"Kraj przetworzenia [n3+n3]"},
    {1093, u8"Kraj rozbioru [n3+n3]"},
    {1094, u8"Kraj całego łańcucha przetwarzania [n3+n3]"},
    {1095, u8"Numer magazynowy NATO (NSN) [n4+n13]"},
    {1096, u8"Klasyfikacja tusz i elementów mięsa EKG ONZ [n4+an..30]"},
    {1097, u8"Numer przetwórcy z kodem kraju ISO [n4+n3+an..27]"},
    {1098, u8"Produkty w rolach - szerokość, długość, średnica gilzy, kierunek, połączenia [n4+n14]"},
    {1099, u8"Identyfikator telefonu komórkowego [n4+an..20]"},
    {1100, u8"Globalny identyfikator zwrotnych składników majątku (GRAI) [n4+n14+an..16]"},
    {1101, u8"Globalny indywidualny identyfikator składnika majątku (GIAI) [n4+an..30]"},
    {1102, u8"Cena za jednostkę miary [n4+n6]"},
    {1103, u8"Identyfikacja składników jednostki handlowej [n4+n14+n2+n2]"},
    {1104, u8"Międzynarodowy numer rachunku bankowego (IBAN) [n4+an..34]"},
    {1105, u8"Data i godzina produkcji [n4+n8+n..4]"},
    {1106, u8"Globalny numer relacji usługowej - odbiorca [n4+n18]"},
    {1107, u8"Numer referencyjny dowodu wpłaty [n4+an..25]"},
    {1108, u8"Rozszerzony kod kuponu GS1-128 - NSC + kod oferty [n4+n1+n5]"},
    {1109, u8"Rozszerzony kod kuponu GS1-128 - NSC + kod oferty + koniec oferty [n4+n1+n5+n4]"},
    {1110, u8"Rozszerzony kod kuponu GS1-128 - NSC [n4+n1+n1]"},
    {1111, u8"Informacja uzgodniona między partnerami handlowymi [n2+an..30]"},
    {1112, u8"Informacja wewnętrzna przedsiębiorstwa [n2+an..30]"},
    {1113, u8"Nieznany identyfikator zastosowania"},

    {1205, u8"jest zwykle przetwarzany niezależnie."},
    {1206, u8"musi być przetwarzany razem z liczbą zawartych jednostek (AI 37)."},
    {1207, u8"jest używany tylko w służbie zdrowia."},
    {1208, u8"identyfikuje produkt dodatkowo do jego GTIN."},
    {1209, u8"jest używany razem z GTIN artykułu."},
    {1212, u8"jest nadawany przez nabywcę towaru."},
    {1213, u8"identyfikuje przesyłkę złożoną z jednej lub wielu jednostek logistycznych."},
    {1214, u8"służy do wewnętrznego kierowania u odbiorcy."},
    {1216, u8"może być przetwarzany razem z jednocześnie wymaganym GTIN."},
    {1218, u8"obowiązuje tylko między partnerami, którzy go uzgodnili."},

    {1301, u8"(Nazwa AI)"},
    {1302, u8"Kod waluty ISO"},
    {1303, u8"Kwota do zapłaty"},
    {1304, u8"Kod kraju ISO"},
    {1305, u8"Kod pocztowy"},
    {1306, u8"Numer przetwórcy"},
    {1307, u8"Szerokość cięcia - mm"},
    {1308, u8"Rzeczywista długość - m"},
    {1309, u8"Średnica gilzy - mm"},
    {1310, u8"Kierunek nawinięcia"},
    {1311, u8"Liczba połączeń"},
    {1312, u8"GRAI"},
    {1313, u8"Numer seryjny"},
    {1314, u8"GTIN"},
    {1315, u8"Numer składnika"},
    {1316, u8"Liczba składników"},
    {1317, u8"Data (RRMMDD)"},
    {1318, u8"Czas (GGMMSS)"},
    {1319, u8"Prefiks GS1"},
    {1320, u8"Kod oferty"},
    {1321, u8"Ważność (MMRR)"},
    {1322, u8"Cyfra wypełniająca"},

    {1401, u8"Zawartość GS1 Databar 14/L:"},
    {1402, u8"Zawartość GS1 Databar Expanded:"},
    {1403, u8"Zawartość GS1-128:"},
    {1404, u8"Raport zawartości GS1-128"},
    {1405, u8"Raport zawartości GS1 Databar"},
    {1406, u8"Strona"},
    {1407, u8"Błąd drukarki, nie można rozpocząć drukowania."},
    {1408, u8"Wydrukowano:"},

    {1501, u8"Błędy"},
    {1502, u8"Pola"},
    {1503, u8"Pole"},
    {1504, u8"Wartość"},
    {1505, u8"AI"},
    {1506, u8"Poprawny"},
    {1507, u8"Niepoprawny"},
    {1508, u8"Ostrzeżenie"},
    {1509, u8"Brak błędów"},
    {1510, u8"Wadliwy kod kreskowy"},

    {1603, u8"Kierunek nieokreślony"},
    {1604, u8"Nieznana liczba"},
    {1605, u8"Nieprawidłowa data"},

    {1701, u8"Nieznany błąd"},
    {1702, u8"Nieznany AI"},
    {1703, u8"Przestarzały AI"},
    {1704, u8"Niepożądany FNC1"},
    {1705, u8"Zły format danych"},
    {1706, u8"Zła długość danych"},
    {1707, u8"Zła cyfra kontrolna"},
    {1708, u8"Znak nienumeryczny"},
    {1709, u8"Niedozwolony znak"},
    {1710, u8"Nieprawidłowy dzień"},
    {1711, u8"Nieprawidłowy miesiąc"},
    {1712, u8"Nieprawidłowa godzina"},
    {1713, u8"Nieprawidłowa minuta"},
    {1714, u8"Nieprawidłowa sekunda"},
    {1715, u8"Data przeterminowana"},
    {1716, u8"Data przyszła"},
    {1717, u8"Niepożądane nawiasy"},
    {1718, u8"Nieznany kod kraju ISO"},
    {1719, u8"Nieznany kod waluty ISO"},
    {1720, u8"Powinien poprzedzać AI"},
    {1721, u8"Powinien następować po AI"},
    {1722, u8"Nieprawidłowy kierunek nawinięcia"},
    {1723, u8"Brak FNC1 na końcu"},
    {1724, u8"Brak początkowego znaku Funkcja 1"},
    {1725, u8"nie może występować z AI"},
    {1726, u8"To nie jest GS1-128"},
    {1727, u8"Brak identyfikatorów zastosowania"},
    {1728, u8"Użyto GS zamiast F1"},

    {2000, u8"Numer wariantu wykonania na zamówienie [n3+n..6]"},
    {2001, u8"Data i godzina ważności [n4+n10]"},
    {2002, u8"jest używany tylko z GTIN artykułu wykonanego na zamówienie."},
    {2003, u8"Kod kuponu GS1 Databar"},
};
// clang-format on

constexpr std::span<const SourceText> kPolishParts[] = {kPolishTexts};
// Encodes the Polish texts into a constant byte array using CodePage::windows1250 rather than
// windows1252. The letters ą, ć, ę, ł, ń, ó, ś, ź and ż used above all exist in windows-1250,
// while several of them are absent from windows-1252. The array size comes from
// text_byte_count(kPolishParts) as a template argument, so it is computed at compile time from the
// same list encode_texts reads. kPolishParts has only one part, kPolishTexts, so no ISO name part
// is encoded here. Since the result is constexpr, any exception or non-constant step during
// encoding stops the build.
constexpr auto kPolishBytes =
    encode_texts<text_byte_count(kPolishParts)>(kPolishParts, CodePage::windows1250);
// Indexes the encoded bytes into the table of rows, sized by text_row_count(kPolishParts) at
// compile time. It must follow kPolishBytes, because a constexpr initializer can only read
// variables that are already defined. Both tables are in the unnamed namespace, so other
// translation units cannot name them.
constexpr auto kPolishTable = index_texts<text_row_count(kPolishParts)>(kPolishParts, kPolishBytes);
// The 199 here equals exactly the number of entries in kPolishTexts: 1 below 1000, 113 titles
// 1001–1113, 10 notes in 12xx, 22 field names in 13xx, 8 report texts in 14xx, 10 labels in 15xx,
// 3 texts 1603–1605, 28 error texts 1701–1728, and 4 in 20xx. Each source entry thus yields one
// row, and the table carries one row more. Giving 240, 1601 or 1602 a Polish text, none of which
// appears in kPolishTexts, means raising 199 by one per entry, or this assertion stops
// compilation.
static_assert(kPolishTable.size() == 199 + 1);

}  // namespace

// Exposes the Polish rows as a read-only view of kPolishTable. That object has static storage
// duration, so the span stays valid for the whole program and each call returns the same 200 rows.
// The element type is const TextRow, so callers cannot change the rows. Only this function has
// external linkage; the tables it views stay internal.
std::span<const TextRow> polish_texts() { return kPolishTable; }

}  // namespace elemval
