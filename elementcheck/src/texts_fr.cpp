// French message texts (windows-1252).  The country and currency names come from
// iso_data.inc.
#include "iso_data.h"
#include "message_texts.h"

namespace elemval {
namespace {

// clang-format off
constexpr SourceText kFrenchTexts[] = {
    {240, u8"Pays inconnu"},
    {414, u8"Devise inconnue"},

    {1001, u8"Numéro séquentiel de colis (SSCC) [n2+n18]"},
    {1002, u8"Code article international (GTIN) [n2+n14]"},
    {1003, u8"GTIN des articles contenus [n2+n14]"},
    {1004, u8"Numéro de lot [n2+an..20]"},
    {1005, u8"Date de production (AAMMJJ) [n2+n6]"},
    {1006, u8"Date d'échéance (AAMMJJ) [n2+n6]"},
    {1007, u8"Date d'emballage (AAMMJJ) [n2+n6]"},
    {1008, u8"Date de durabilité minimale (AAMMJJ) [n2+n6]"},
    {1009, u8"Date limite d'utilisation (AAMMJJ) [n2+n6]"},
    {1010, u8"Variante de produit [n2+n2]"},
    {1011, u8"Numéro de série [n2+an..20]"},
    {1012, u8"Champs de données secondaires [n2+an..29]"},
    {1013, u8"Numéro de lot (usage transitoire) [n3+n..19]"},
    {1014, u8"Identification complémentaire du produit attribuée par le fabricant [n3+an..30]"},
    {1015, u8"Référence article du client [n3+an..30]"},
    {1016, u8"Numéro de série secondaire [n3+an..30]"},
    {1017, u8"Référence à l'entité d'origine [n3+an..30]"},
    {1018, u8"Numéro d'identification étendu [n3+n27]"},
    {1019, u8"Quantité variable [n2+n..8]"},
    // Measures and areas: the fourth digit places the decimal point.
    {1020, u8"Poids net - kilogrammes [n4+n6]"},  // 310n
    {1021, u8"Longueur ou première dimension - mètres [n4+n6]"},  // 311n
    {1022, u8"Largeur, diamètre ou deuxième dimension - mètres [n4+n6]"},  // 312n
    {1023, u8"Profondeur, épaisseur, hauteur ou troisième dimension - mètres [n4+n6]"},  // 313n
    {1024, u8"Surface - mètres carrés [n4+n6]"},  // 314n
    {1025, u8"Volume net - litres [n4+n6]"},  // 315n
    {1026, u8"Volume net - mètres cubes [n4+n6]"},  // 316n
    {1027, u8"Poids net - livres [n4+n6]"},  // 320n
    {1028, u8"Longueur ou première dimension - pouces [n4+n6]"},  // 321n
    {1029, u8"Longueur ou première dimension - pieds [n4+n6]"},  // 322n
    {1030, u8"Longueur ou première dimension - yards [n4+n6]"},  // 323n
    {1031, u8"Largeur, diamètre ou deuxième dimension - pouces [n4+n6]"},  // 324n
    {1032, u8"Largeur, diamètre ou deuxième dimension - pieds [n4+n6]"},  // 325n
    {1033, u8"Largeur, diamètre ou deuxième dimension - yards [n4+n6]"},  // 326n
    {1034, u8"Profondeur, épaisseur, hauteur ou troisième dimension - pouces [n4+n6]"},  // 327n
    {1035, u8"Profondeur, épaisseur, hauteur ou troisième dimension - pieds [n4+n6]"},  // 328n
    {1036, u8"Profondeur, épaisseur, hauteur ou troisième dimension - yards [n4+n6]"},  // 329n
    {1037, u8"Poids brut - kilogrammes [n4+n6]"},  // 330n
    {1038, u8"Longueur ou première dimension (logistique) - mètres [n4+n6]"},  // 331n
    {1039, u8"Largeur, diamètre ou deuxième dimension (logistique) - mètres [n4+n6]"},  // 332n
    {1040, u8"Profondeur, épaisseur, hauteur ou troisième dimension (logistique) - mètres [n4+n6]"},  // 333n
    {1041, u8"Surface (logistique) - mètres carrés [n4+n6]"},  // 334n
    {1042, u8"Volume brut - litres [n4+n6]"},  // 335n
    {1043, u8"Volume brut - mètres cubes [n4+n6]"},  // 336n
    {1044, u8"Kilogrammes par mètre carré [n4+n6]"},  // 337n
    {1045, u8"Poids brut - livres [n4+n6]"},  // 340n
    {1046, u8"Longueur ou première dimension (logistique) - pouces [n4+n6]"},  // 341n
    {1047, u8"Longueur ou première dimension (logistique) - pieds [n4+n6]"},  // 342n
    {1048, u8"Longueur ou première dimension (logistique) - yards [n4+n6]"},  // 343n
    {1049, u8"Largeur, diamètre ou deuxième dimension (logistique) - pouces [n4+n6]"},  // 344n
    {1050, u8"Largeur, diamètre ou deuxième dimension (logistique) - pieds [n4+n6]"},  // 345n
    {1051, u8"Largeur, diamètre ou deuxième dimension (logistique) - yards [n4+n6]"},  // 346n
    {1052, u8"Profondeur, épaisseur, hauteur ou troisième dimension (logistique) - pouces [n4+n6]"},  // 347n
    {1053, u8"Profondeur, épaisseur, hauteur ou troisième dimension (logistique) - pieds [n4+n6]"},  // 348n
    {1054, u8"Profondeur, épaisseur, hauteur ou troisième dimension (logistique) - yards [n4+n6]"},  // 349n
    {1055, u8"Surface - pouces carrés [n4+n6]"},  // 350n
    {1056, u8"Surface - pieds carrés [n4+n6]"},  // 351n
    {1057, u8"Surface - yards carrés [n4+n6]"},  // 352n
    {1058, u8"Surface (logistique) - pouces carrés [n4+n6]"},  // 353n
    {1059, u8"Surface (logistique) - pieds carrés [n4+n6]"},  // 354n
    {1060, u8"Surface (logistique) - yards carrés [n4+n6]"},  // 355n
    {1061, u8"Poids net - onces troy [n4+n6]"},  // 356n
    {1062, u8"Poids net ou volume net - onces [n4+n6]"},  // 357n
    {1063, u8"Volume net - quarts [n4+n6]"},  // 360n
    {1064, u8"Volume net - gallons (US) [n4+n6]"},  // 361n
    {1065, u8"Volume brut - quarts [n4+n6]"},  // 362n
    {1066, u8"Volume brut - gallons (US) [n4+n6]"},  // 363n
    {1067, u8"Volume net - pouces cubes [n4+n6]"},  // 364n
    {1068, u8"Volume net - pieds cubes [n4+n6]"},  // 365n
    {1069, u8"Volume net - yards cubes [n4+n6]"},  // 366n
    {1070, u8"Volume brut - pouces cubes [n4+n6]"},  // 367n
    {1071, u8"Volume brut - pieds cubes [n4+n6]"},  // 368n
    {1072, u8"Volume brut - yards cubes [n4+n6]"},  // 369n
    {1073, u8"Nombre d'articles contenus [n2+n..8]"},
    {1074, u8"Montant à payer - zone monétaire unique [n4+n..15]"},
    {1075, u8"Montant à payer avec code de devise ISO [n4+n3+n..15]"},
    {1076, u8"Montant à payer d'un article à mesure variable - zone monétaire unique [n4+n..15]"},
    {1077, u8"Montant à payer d'un article à mesure variable avec code de devise ISO [n4+n3+n..15]"},
    {1078, u8"Numéro de commande du client [n3+an..30]"},
    {1079, u8"Numéro d'identification mondial de l'envoi (GINC) [n3+an..30]"},
    {1080, u8"Numéro d'identification mondial de l'expédition (GSIN) [n3+n17]"},
    {1081, u8"Code d'acheminement [n3+an..30]"},
    {1082, u8"Livrer à - code de localisation (GLN) [n3+n13]"},
    {1083, u8"Facturer à - code de localisation (GLN) [n3+n13]"},
    {1084, u8"Acheté auprès de - code de localisation (GLN) [n3+n13]"},
    {1085, u8"Livrer pour - transmettre à - code de localisation (GLN) [n3+n13]"},
    {1086, u8"Identification d'un lieu physique - code de localisation (GLN) [n3+n13]"},
    {1087, u8"Code de localisation (GLN) du facturant [n3+n13]"},
    {1088, u8"Livrer à - code postal national [n3+an..20]"},
    {1089, u8"Livrer à - code postal avec code pays ISO [n3+n3+an..9]"},
    {1090, u8"Pays d'origine de l'article [n3+n3]"},
    {1091, u8"Pays de première transformation [n3+n3+n..12]"},
    {1092, u8"Pays de transformation [n3+n3]"},
    {1093, u8"Pays de démontage [n3+n3]"},
    {1094, u8"Pays de la chaîne de transformation complète [n3+n3]"},
    {1095, u8"Numéro de nomenclature OTAN (NSN) [n4+n13]"},
    {1096, u8"Classification CEE-ONU des carcasses et découpes de viande [n4+an..30]"},
    {1097, u8"Numéro du transformateur avec code pays ISO [n4+n3+an..27]"},
    {1098, u8"Produits en rouleaux - largeur, longueur, diamètre du mandrin, sens, raccords [n4+n14]"},
    {1099, u8"Identifiant de téléphone mobile [n4+an..20]"},
    {1100, u8"Identifiant mondial des biens consignés (GRAI) [n4+n14+an..16]"},
    {1101, u8"Identifiant mondial des biens individuels (GIAI) [n4+an..30]"},
    {1102, u8"Prix par unité de mesure [n4+n6]"},
    {1103, u8"Identification des composants d'un article [n4+n14+n2+n2]"},
    {1104, u8"Numéro international de compte bancaire (IBAN) [n4+an..34]"},
    {1105, u8"Date et heure de production [n4+n8+n..4]"},
    {1106, u8"Numéro mondial de relation de service - bénéficiaire [n4+n18]"},
    {1107, u8"Référence du bulletin de paiement [n4+an..25]"},
    {1108, u8"Code étendu de coupon GS1-128 - NSC + code d'offre [n4+n1+n5]"},
    {1109, u8"Code étendu de coupon GS1-128 - NSC + code d'offre + fin d'offre [n4+n1+n5+n4]"},
    {1110, u8"Code étendu de coupon GS1-128 - NSC [n4+n1+n1]"},
    {1111, u8"Information convenue entre partenaires commerciaux [n2+an..30]"},
    {1112, u8"Information interne de l'entreprise [n2+an..30]"},
    {1113, u8"Identifiant d'application inconnu"},

    {1205, u8"est normalement traité séparément."},
    {1206, u8"doit être traité avec le nombre d'articles contenus (AI 37)."},
    {1207, u8"n'est utilisé que dans le secteur de la santé."},
    {1208, u8"identifie le produit en complément de son GTIN."},
    {1209, u8"est utilisé avec le GTIN de l'article."},
    {1212, u8"est attribué par l'acheteur des marchandises."},
    {1213, u8"identifie un envoi d'une ou plusieurs unités logistiques."},
    {1214, u8"sert à l'acheminement interne chez le destinataire."},
    {1216, u8"peut être traité avec le GTIN requis en même temps."},
    {1218, u8"n'est valable qu'entre les partenaires qui l'ont convenu."},

    {1301, u8"(Titre de l'AI)"},
    {1302, u8"Code de devise ISO"},
    {1303, u8"Montant à payer"},
    {1304, u8"Code pays ISO"},
    {1305, u8"Code postal"},
    {1306, u8"Numéro du transformateur"},
    {1307, u8"Largeur de coupe - mm"},
    {1308, u8"Longueur réelle - m"},
    {1309, u8"Diamètre du mandrin - mm"},
    {1310, u8"Sens d'enroulement"},
    {1311, u8"Nombre de raccords"},
    {1312, u8"GRAI"},
    {1313, u8"Numéro de série"},
    {1314, u8"GTIN"},
    {1315, u8"Numéro du composant"},
    {1316, u8"Nombre total de composants"},
    {1317, u8"Date (AAMMJJ)"},
    {1318, u8"Heure (HHMMSS)"},
    {1319, u8"Préfixe GS1"},
    {1320, u8"Code d'offre"},
    {1321, u8"Expiration (MMAA)"},
    {1322, u8"Chiffre de remplissage"},

    {1401, u8"Contenu GS1 Databar 14/L :"},
    {1402, u8"Contenu GS1 Databar Expanded :"},
    {1403, u8"Contenu GS1-128 :"},
    {1404, u8"Rapport de contenu GS1-128"},
    {1405, u8"Rapport de contenu GS1 Databar"},
    {1406, u8"Page"},
    {1407, u8"Erreur d'imprimante, impossible de lancer l'impression."},
    {1408, u8"Imprimé :"},

    {1501, u8"Erreurs"},
    {1502, u8"Champs"},
    {1503, u8"Champ"},
    {1504, u8"Valeur"},
    {1505, u8"AI"},
    {1506, u8"Conforme"},
    {1507, u8"Non conforme"},
    {1508, u8"Avertissement"},
    {1509, u8"Correct"},
    {1510, u8"Code-barres défectueux"},

    {1601, u8"Face extérieure"},
    {1602, u8"Face intérieure"},
    {1603, u8"Sens non défini"},
    {1604, u8"Nombre inconnu"},
    {1605, u8"Date non valide"},

    {1701, u8"Erreur inconnue"},
    {1702, u8"Identifiant de données inconnu"},
    {1703, u8"AI obsolète"},
    {1704, u8"FNC1 superflu"},
    {1705, u8"Format de données incorrect"},
    {1706, u8"Longueur de données incorrecte"},
    {1707, u8"Clé de contrôle incorrecte"},
    {1708, u8"Caractère non numérique"},
    {1709, u8"Caractère non autorisé"},
    {1710, u8"Jour non valide"},
    {1711, u8"Mois non valide"},
    {1712, u8"Heure non valide"},
    {1713, u8"Minute non valide"},
    {1714, u8"Seconde non valide"},
    {1715, u8"Date dépassée"},
    {1716, u8"Date future"},
    {1717, u8"Parenthèses superflues"},
    {1718, u8"Code pays ISO inconnu"},
    {1719, u8"Code de devise ISO inconnu"},
    {1720, u8"Doit précéder l'AI"},
    {1721, u8"Doit suivre l'AI"},
    {1723, u8"FNC1 manquant à la fin"},
    {1724, u8"Pas de Fonction 1 en tête"},
    {1725, u8"ne doit pas figurer avec l'AI"},
    {1726, u8"Pas un GS1-128"},
    {1727, u8"Aucun identifiant d'application"},
    {1728, u8"GS utilisé au lieu de F1"},

    {2000, u8"Numéro de variante sur commande [n3+n..6]"},
    {2001, u8"Date et heure d'expiration [n4+n10]"},
    {2002, u8"n'est utilisé qu'avec le GTIN d'un article fabriqué sur commande."},
    {2003, u8"Code de coupon GS1 Databar"},
};
// clang-format on

constexpr std::span<const SourceText> kFrenchParts[] = {iso_data::kFrenchIsoNames, kFrenchTexts};
// Builds the encoded byte store for both parts in a single constant expression.
// text_byte_count(kFrenchParts) is a template argument, so it is evaluated at compile time from
// the same parts list that encode_texts then reads. Editing any string above therefore changes
// both the size and the content, and no size has to be kept by hand. The strings are UTF-8 u8
// literals, while CodePage::windows1252 is passed as the target. The accented letters used here
// (é, è, à, î) all exist in that code page. Because kFrenchBytes is constexpr, any exception or
// non-constant step that encode_texts reaches on these strings stops the build rather than failing
// at run time.
constexpr auto kFrenchBytes =
    encode_texts<text_byte_count(kFrenchParts)>(kFrenchParts, CodePage::windows1252);
// Builds the lookup rows from the parts list and the encoded bytes. It has to follow kFrenchBytes,
// because a constexpr variable can only use objects that are already defined. The row count is
// again a compile-time template argument computed from kFrenchParts. Both calls receive the same
// kFrenchParts array, so the ISO name part and kFrenchTexts reach them in the same order.
// kFrenchBytes and kFrenchTable sit in the unnamed namespace, so they have internal linkage and no
// other translation unit can name them.
constexpr auto kFrenchTable = index_texts<text_row_count(kFrenchParts)>(kFrenchParts, kFrenchBytes);
// Pins the table size so that an added or removed entry is caught at compile time. kFrenchTexts
// holds 201 entries: 2 below 1000, 113 titles 1001–1113, 10 notes in 12xx, 22 field names in 13xx,
// 8 report texts in 14xx, 10 labels in 15xx, 5 texts in 16xx, 27 error texts in 17xx (1722 has
// none), and 4 in 20xx. Counting one row per entry, the other 412 of the 613 come from
// iso_data::kFrenchIsoNames, and the table holds one row more than the entries. Adding a text
// above therefore means raising 613 by one, or the static_assert halts compilation.
static_assert(kFrenchTable.size() == 613 + 1);

}  // namespace

// Gives the rest of the program its only reach to the French rows, since the tables above have
// internal linkage. The returned std::span views kFrenchTable itself, a namespace-scope constexpr
// object with static storage duration. The view therefore stays valid for the whole run, and every
// call returns the same rows without building anything at run time. The element type is const
// TextRow, so callers can read the rows but not change them. The span's length includes the extra
// row counted in the static_assert, 614 in all.
std::span<const TextRow> french_texts() { return kFrenchTable; }

}  // namespace elemval
