// English message texts (windows-1252).  The country and currency names come from
// iso_data.inc.
#include "iso_data.h"
#include "message_texts.h"

namespace elemval {
namespace {

// clang-format off
constexpr SourceText kEnglishTexts[] = {
    {240, u8"Unknown country"},
    {414, u8"Unknown currency"},

    // AI titles: the GS1 title, then the data format.
    {1001, u8"Serial Shipping Container Code [n2+n18]"},
    {1002, u8"Global Trade Item Number (GTIN) [n2+n14]"},
    {1003, u8"GTIN of Contained Trade Items [n2+n14]"},
    {1004, u8"Batch or Lot Number [n2+an..20]"},
    {1005, u8"Production Date (YYMMDD) [n2+n6]"},
    {1006, u8"Due Date (YYMMDD) [n2+n6]"},
    {1007, u8"Packaging Date (YYMMDD) [n2+n6]"},
    {1008, u8"Best Before Date (YYMMDD) [n2+n6]"},
    {1009, u8"Expiration Date (YYMMDD) [n2+n6]"},
    {1010, u8"Product Variant [n2+n2]"},
    {1011, u8"Serial Number [n2+an..20]"},
    {1012, u8"Secondary Data Fields [n2+an..29]"},
    {1013, u8"Lot Number (Transitional Use) [n3+n..19]"},
    {1014, u8"Additional Product Identification Assigned by the Manufacturer [n3+an..30]"},
    {1015, u8"Customer Part Number [n3+an..30]"},
    {1016, u8"Secondary Serial Number [n3+an..30]"},
    {1017, u8"Reference to Source Entity [n3+an..30]"},
    {1018, u8"Extended Identification Number [n3+n27]"},
    {1019, u8"Variable Count [n2+n..8]"},
    // Measures and areas: the fourth digit places the decimal point.
    {1020, u8"Net Weight - Kilograms [n4+n6]"},  // 310n
    {1021, u8"Length or First Dimension - Metres [n4+n6]"},  // 311n
    {1022, u8"Width, Diameter or Second Dimension - Metres [n4+n6]"},  // 312n
    {1023, u8"Depth, Thickness, Height or Third Dimension - Metres [n4+n6]"},  // 313n
    {1024, u8"Area - Square Metres [n4+n6]"},  // 314n
    {1025, u8"Net Volume - Litres [n4+n6]"},  // 315n
    {1026, u8"Net Volume - Cubic Metres [n4+n6]"},  // 316n
    {1027, u8"Net Weight - Pounds [n4+n6]"},  // 320n
    {1028, u8"Length or First Dimension - Inches [n4+n6]"},  // 321n
    {1029, u8"Length or First Dimension - Feet [n4+n6]"},  // 322n
    {1030, u8"Length or First Dimension - Yards [n4+n6]"},  // 323n
    {1031, u8"Width, Diameter or Second Dimension - Inches [n4+n6]"},  // 324n
    {1032, u8"Width, Diameter or Second Dimension - Feet [n4+n6]"},  // 325n
    {1033, u8"Width, Diameter or Second Dimension - Yards [n4+n6]"},  // 326n
    {1034, u8"Depth, Thickness, Height or Third Dimension - Inches [n4+n6]"},  // 327n
    {1035, u8"Depth, Thickness, Height or Third Dimension - Feet [n4+n6]"},  // 328n
    {1036, u8"Depth, Thickness, Height or Third Dimension - Yards [n4+n6]"},  // 329n
    {1037, u8"Logistic Weight - Kilograms [n4+n6]"},  // 330n
    {1038, u8"Length or First Dimension (Logistics) - Metres [n4+n6]"},  // 331n
    {1039, u8"Width, Diameter or Second Dimension (Logistics) - Metres [n4+n6]"},  // 332n
    {1040, u8"Depth, Thickness, Height or Third Dimension (Logistics) - Metres [n4+n6]"},  // 333n
    {1041, u8"Area (Logistics) - Square Metres [n4+n6]"},  // 334n
    {1042, u8"Logistic Volume - Litres [n4+n6]"},  // 335n
    {1043, u8"Logistic Volume - Cubic Metres [n4+n6]"},  // 336n
    {1044, u8"Kilograms per Square Metre [n4+n6]"},  // 337n
    {1045, u8"Logistic Weight - Pounds [n4+n6]"},  // 340n
    {1046, u8"Length or First Dimension (Logistics) - Inches [n4+n6]"},  // 341n
    {1047, u8"Length or First Dimension (Logistics) - Feet [n4+n6]"},  // 342n
    {1048, u8"Length or First Dimension (Logistics) - Yards [n4+n6]"},  // 343n
    {1049, u8"Width, Diameter or Second Dimension (Logistics) - Inches [n4+n6]"},  // 344n
    {1050, u8"Width, Diameter or Second Dimension (Logistics) - Feet [n4+n6]"},  // 345n
    {1051, u8"Width, Diameter or Second Dimension (Logistics) - Yards [n4+n6]"},  // 346n
    {1052, u8"Depth, Thickness, Height or Third Dimension (Logistics) - Inches [n4+n6]"},  // 347n
    {1053, u8"Depth, Thickness, Height or Third Dimension (Logistics) - Feet [n4+n6]"},  // 348n
    {1054, u8"Depth, Thickness, Height or Third Dimension (Logistics) - Yards [n4+n6]"},  // 349n
    {1055, u8"Area - Square Inches [n4+n6]"},  // 350n
    {1056, u8"Area - Square Feet [n4+n6]"},  // 351n
    {1057, u8"Area - Square Yards [n4+n6]"},  // 352n
    {1058, u8"Area (Logistics) - Square Inches [n4+n6]"},  // 353n
    {1059, u8"Area (Logistics) - Square Feet [n4+n6]"},  // 354n
    {1060, u8"Area (Logistics) - Square Yards [n4+n6]"},  // 355n
    {1061, u8"Net Weight - Troy Ounces [n4+n6]"},  // 356n
    {1062, u8"Net Weight or Volume - Ounces [n4+n6]"},  // 357n
    {1063, u8"Net Volume - Quarts [n4+n6]"},  // 360n
    {1064, u8"Net Volume - Gallons (US) [n4+n6]"},  // 361n
    {1065, u8"Logistic Volume - Quarts [n4+n6]"},  // 362n
    {1066, u8"Logistic Volume - Gallons (US) [n4+n6]"},  // 363n
    {1067, u8"Net Volume - Cubic Inches [n4+n6]"},  // 364n
    {1068, u8"Net Volume - Cubic Feet [n4+n6]"},  // 365n
    {1069, u8"Net Volume - Cubic Yards [n4+n6]"},  // 366n
    {1070, u8"Logistic Volume - Cubic Inches [n4+n6]"},  // 367n
    {1071, u8"Logistic Volume - Cubic Feet [n4+n6]"},  // 368n
    {1072, u8"Logistic Volume - Cubic Yards [n4+n6]"},  // 369n
    {1073, u8"Count of Trade Items [n2+n..8]"},
    {1074, u8"Amount Payable - Single Monetary Area [n4+n..15]"},
    {1075, u8"Amount Payable with ISO Currency Code [n4+n3+n..15]"},
    {1076, u8"Amount Payable for a Variable Measure Trade Item - Single Monetary Area [n4+n..15]"},
    {1077, u8"Amount Payable for a Variable Measure Trade Item with ISO Currency Code [n4+n3+n..15]"},
    {1078, u8"Customer's Purchase Order Number [n3+an..30]"},
    {1079, u8"Global Identification Number for Consignment (GINC) [n3+an..30]"},
    {1080, u8"Global Shipment Identification Number (GSIN) [n3+n17]"},
    {1081, u8"Routing Code [n3+an..30]"},
    {1082, u8"Ship to - Deliver to Global Location Number [n3+n13]"},
    {1083, u8"Bill to - Invoice to Global Location Number [n3+n13]"},
    {1084, u8"Purchased from Global Location Number [n3+n13]"},
    {1085, u8"Ship for - Deliver for - Forward to Global Location Number [n3+n13]"},
    {1086, u8"Identification of a Physical Location - Global Location Number [n3+n13]"},
    {1087, u8"Global Location Number of the Invoicing Party [n3+n13]"},
    {1088, u8"Ship to - Deliver to Postal Code within a Single Postal Authority [n3+an..20]"},
    {1089, u8"Ship to - Deliver to Postal Code with ISO Country Code [n3+n3+an..9]"},
    {1090, u8"Country of Origin of a Trade Item [n3+n3]"},
    {1091, u8"Country of Initial Processing [n3+n3+n..12]"},
    {1092, u8"Country of Processing [n3+n3]"},
    {1093, u8"Country of Disassembly [n3+n3]"},
    {1094, u8"Country Covering Full Process Chain [n3+n3]"},
    {1095, u8"NATO Stock Number (NSN) [n4+n13]"},
    {1096, u8"UN/ECE Meat Carcasses and Cuts Classification [n4+an..30]"},
    {1097, u8"Number of Processor with ISO Country Code [n4+n3+an..27]"},
    {1098, u8"Roll Products - Width, Length, Core Diameter, Direction, Splices [n4+n14]"},
    {1099, u8"Cellular Mobile Telephone Identifier [n4+an..20]"},
    {1100, u8"Global Returnable Asset Identifier (GRAI) [n4+n14+an..16]"},
    {1101, u8"Global Individual Asset Identifier (GIAI) [n4+an..30]"},
    {1102, u8"Price per Unit of Measure [n4+n6]"},
    {1103, u8"Identification of the Components of a Trade Item [n4+n14+n2+n2]"},
    {1104, u8"International Bank Account Number (IBAN) [n4+an..34]"},
    {1105, u8"Date and Time of Production [n4+n8+n..4]"},
    {1106, u8"Global Service Relation Number - Recipient [n4+n18]"},
    {1107, u8"Payment Slip Reference Number [n4+an..25]"},
    {1108, u8"GS1-128 Coupon Extended Code - NSC + Offer Code [n4+n1+n5]"},
    {1109, u8"GS1-128 Coupon Extended Code - NSC + Offer Code + End of Offer Code [n4+n1+n5+n4]"},
    {1110, u8"GS1-128 Coupon Extended Code - NSC [n4+n1+n1]"},
    {1111, u8"Information Mutually Agreed between Trading Partners [n2+an..30]"},
    {1112, u8"Company Internal Information [n2+an..30]"},
    {1113, u8"Unknown Application Identifier"},

    // Notes, written to follow the AI's name.
    {1205, u8"is normally processed independently."},
    {1206, u8"must be processed together with the count of trade items (AI 37)."},
    {1207, u8"is used only in the health care industry."},
    {1208, u8"identifies the product in addition to its GTIN."},
    {1209, u8"is used together with the GTIN of the item."},
    {1212, u8"is assigned by the buyer of the goods."},
    {1213, u8"identifies a consignment of one or more logistic units."},
    {1214, u8"is used for the internal routing of the recipient."},
    {1216, u8"may be processed together with the simultaneously required GTIN."},
    {1218, u8"is valid only between the partners who agreed on it."},
    {1220, u8"may be followed by a serial component of up to 12 digits."},

    // Sub-field titles.
    {1301, u8"(AI Title)"},
    {1302, u8"ISO currency code"},
    {1303, u8"Amount payable"},
    {1304, u8"ISO country code"},
    {1305, u8"Postal code"},
    {1306, u8"Processor number"},
    {1307, u8"Slit width - mm"},
    {1308, u8"Real length - m"},
    {1309, u8"Core diameter - mm"},
    {1310, u8"Winding direction"},
    {1311, u8"Number of splices"},
    {1312, u8"GRAI"},
    {1313, u8"Serial number"},
    {1314, u8"GTIN"},
    {1315, u8"Component number"},
    {1316, u8"Total components"},
    {1317, u8"Date (YYMMDD)"},
    {1318, u8"Time (HHMMSS)"},
    {1319, u8"GS1 prefix"},
    {1320, u8"Offer code"},
    {1321, u8"Expiration (MMYY)"},
    {1322, u8"Filler digit"},

    // Report and printing labels.
    {1401, u8"GS1 Databar 14/L Content:"},
    {1402, u8"GS1 Databar Expanded Content:"},
    {1403, u8"GS1-128 Content:"},
    {1404, u8"GS1-128 Data Content Report"},
    {1405, u8"GS1 Databar Data Content Report"},
    {1406, u8"Page"},
    {1407, u8"Printer error, cannot start printing job."},
    {1408, u8"Printed:"},

    // Result labels.
    {1501, u8"Errors"},
    {1502, u8"Fields"},
    {1503, u8"Field"},
    {1504, u8"Value"},
    {1505, u8"AI"},
    {1506, u8"Pass"},
    {1507, u8"Fail"},
    {1508, u8"Warning"},
    {1509, u8"No error"},
    {1510, u8"Bad bar code"},

    // Value texts.
    {1601, u8"Face out"},
    {1602, u8"Face in"},
    {1603, u8"Undefined direction"},
    {1604, u8"Unknown number"},
    {1605, u8"Invalid date"},

    // Problem messages.
    {1701, u8"Unknown error"},
    {1702, u8"Unknown AI"},
    {1703, u8"Obsolete AI"},
    {1704, u8"Unwanted FNC1"},
    {1705, u8"Bad data format"},
    {1706, u8"Wrong data length"},
    {1707, u8"Wrong check digit"},
    {1708, u8"Non-numeric character"},
    {1709, u8"Disallowed character"},
    {1710, u8"Invalid day"},
    {1711, u8"Invalid month"},
    {1712, u8"Invalid hour"},
    {1713, u8"Invalid minute"},
    {1714, u8"Invalid second"},
    {1715, u8"Using passed date"},
    {1716, u8"Using future date"},
    {1717, u8"Unwanted brackets"},
    {1718, u8"Unknown ISO country code"},
    {1719, u8"Unknown ISO currency code"},
    {1720, u8"Should precede AI"},
    {1721, u8"Should follow AI"},
    {1722, u8"Invalid winding direction"},
    {1723, u8"Missing FNC1 in the end"},
    {1724, u8"No leading Function 1"},
    {1725, u8"must not appear with AI"},
    {1726, u8"Not a GS1-128"},
    {1727, u8"No Application Identifiers"},
    {1728, u8"GS used instead of F1"},

    // Titles and notes of later AIs.
    {2000, u8"Made-to-Order Variation Number [n3+n..6]"},
    {2001, u8"Expiration Date and Time [n4+n10]"},
    {2002, u8"is used only with the GTIN of a made-to-order item."},
    {2003, u8"GS1 Databar Coupon Code"},
    {2004, u8"Global Document Type Identifier (GDTI) [n3+n13+n..17]"},
    {2005, u8"GLN Extension Component [n3+an..20]"},
    {2006, u8"Active Potency [n4+n..4]"},
    {2008, u8"Global Coupon Number (GCN) [n3+n13+n..12]"},
    {2009, u8"Packaging Component Number [n3+an..20]"},
    {2010, u8"Country Subdivision of Origin [n3+n3]"},
    {2011, u8"National Healthcare Reimbursement Number - Germany PZN [n3+an..20]"},
    {2012, u8"National Healthcare Reimbursement Number - France CIP [n3+an..20]"},
    {2013, u8"National Healthcare Reimbursement Number - Spain [n3+an..20]"},
    {2014, u8"Global Service Relation Number - Provider [n4+n18]"},
    {2015, u8"Service Relation Instance Number (SRIN) [n4+n..10]"},
    {2016, u8"must be processed together with AI: "},
    {2017, u8"Sell By Date (YYMMDD) [n2+n6]"},
    {2018, u8"National Healthcare Reimbursement Number - Brazil [n3+an..20]"},
    {7005, u8"Catch Area [n4+an..12]"},
    {7006, u8"First Freeze Date [n4+n6]"},
    {7007, u8"Harvest Date"},
    {7008, u8"Species for Fishery Purposes [n4+an..3]"},
    {7009, u8"Fishing Gear Type [n4+n..10]"},
    {7010, u8"Production Method [n4+an..2]"},
};
// clang-format on

constexpr std::span<const SourceText> kEnglishParts[] = {iso_data::kEnglishIsoNames, kEnglishTexts};
// Encodes both parts into one windows-1252 buffer at compile time, with one byte per character, a
// zero after each text and one more zero for the closing row. For example, "Net Weight - Kilograms
// [n4+n6]" is 30 characters and takes 31 bytes. Any character added outside windows-1252 throws
// during constant evaluation and stops the build.
constexpr auto kEnglishBytes =
    encode_texts<text_byte_count(kEnglishParts)>(kEnglishParts, CodePage::windows1252);
// Rows follow source order with the ISO names first, and find_text takes the first matching id.
// This table is the fallback for every other language and the last stop before "ID n: undefined",
// so an id missing here, such as 1219, reaches the undefined text in every language that lacks it
// too. Texts are kept byte for byte, including the trailing space of id 2016, and none may be
// empty, or find_text would stop there.
constexpr auto kEnglishTable =
    index_texts<text_row_count(kEnglishParts)>(kEnglishParts, kEnglishBytes);
// Guards the row count, the extra row being the closing {-1, ""}. Any added or removed English
// text, or a change in the number of generated English ISO names, needs this number updated.
static_assert(kEnglishTable.size() == 635 + 1);

}  // namespace

// language_texts also returns this table for Language::english and for any value its switch does
// not list. The span includes the closing row, and the texts are namespace-scope constants valid
// for the whole run.
std::span<const TextRow> english_texts() { return kEnglishTable; }

}  // namespace elemval
