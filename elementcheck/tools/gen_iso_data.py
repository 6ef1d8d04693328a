#!/usr/bin/env python3
"""Writes src/iso_data.inc: the ISO 3166 country and ISO 4217 currency tables of the
element-string library and their names in English, French, German and Dutch.

Data source: Debian's `iso-codes` package (JSON files under /usr/share/iso-codes/json and
their gettext translations under /usr/share/locale).  The library keeps an older edition of
both standards than the package carries today, so codes withdrawn since then (listed below
in HISTORIC_COUNTRIES and HISTORIC_CURRENCIES) take their codes and names from these lists.

Name ids: countries take 1..239 and currencies 241..413 in ascending order of numeric code,
except that the currency 980 (hryvnia, which replaced the karbovanets under a new code)
comes after all others and takes 413.  This keeps 004 -> 1, 056 -> 18, 894 -> 239 and
004 -> 241, 978 -> 410, 985 -> 411.

Run:  python3 tools/gen_iso_data.py src/iso_data.inc   (from elementcheck/)
"""
import gettext
import json
import sys

ISO_JSON = "/usr/share/iso-codes/json"
LOCALES = "/usr/share/locale"
LANGUAGES = [("English", None), ("French", "fr"), ("German", "de"), ("Dutch", "nl")]
CODE_PAGE = "cp1252"  # the code page of the four languages whose tables hold these names

# The table order of the library's edition (the first equal code wins; no code repeats).
COUNTRY_CODES = """
004 008 010 012 016 020 024 028 031 032 533 036 040 044 048 050 051 052 056 060 064 068 070
072 074 076 084 086 090 092 096 100 104 108 112 116 120 124 132 136 140 144 148 152 156 158
162 166 170 174 175 178 180 184 188 191 192 196 203 204 208 262 212 214 218 222 226 231 232
233 234 238 239 242 246 250 254 258 260 266 268 270 275 276 288 292 296 300 304 308 312 316
320 324 328 332 334 336 340 344 348 352 356 360 364 368 372 376 380 384 388 392 398 400 404
408 410 414 417 418 422 426 428 430 434 438 440 442 446 450 454 458 462 466 470 474 478 480
484 498 492 496 500 504 508 512 516 520 524 528 530 540 548 554 558 562 566 570 574 578 580
581 583 584 585 586 591 598 600 604 608 612 616 620 624 626 630 634 638 642 643 646 654 659
660 662 666 670 674 678 682 686 690 694 702 703 704 705 706 710 716 724 732 736 740 744 748
752 756 760 762 764 768 772 776 780 784 788 792 795 796 798 800 804 807 818 826 834 840 850
854 858 860 862 876 882 887 891 894
""".split()

CURRENCY_CODES = """
004 008 012 024 031 032 036 040 044 048 050 051 052 056 084 060 064 068 072 090 096 100 104
108 116 124 132 136 144 152 156 170 174 188 191 192 196 203 208 214 218 222 232 233 230 238
242 246 250 262 268 270 276 288 292 300 320 328 332 340 344 348 352 356 360 364 368 372 376
380 388 392 398 400 404 408 410 414 417 418 428 422 426 430 434 440 442 446 450 454 458 462
470 478 480 484 498 496 504 508 512 516 524 528 532 533 548 554 558 566 578 586 590 598 600
604 608 620 634 642 646 654 678 682 690 694 702 703 704 705 706 710 716 724 736 740 748 752
756 760 762 764 776 780 784 788 792 795 800 807 810 818 826 834 840 858 860 862 882 886 891
894 901 950 951 953 974 976 977 978 980 985 986
""".split()

LAST_CURRENCY = "980"

# Countries of the edition that today's ISO 3166-1 no longer lists under that code.
# code: (alpha-2, alpha-3, English, French, German, Dutch)
HISTORIC_COUNTRIES = {
    "530": ("AN", "ANT", "Netherlands Antilles", "Antilles néerlandaises",
            "Niederländische Antillen", "Nederlandse Antillen"),
    "736": ("SD", "SDN", "Sudan", "Soudan", "Sudan", "Soedan"),
    "891": ("YU", "YUG", "Yugoslavia", "Yougoslavie", "Jugoslawien", "Joegoslavië"),
}

# Currencies of the edition withdrawn from ISO 4217 since.
# code: (alpha-3, English, French, German, Dutch)
HISTORIC_CURRENCIES = {
    "004": ("AFA", "Afghanistan Afghani", "Afghani afghan", "Afghani", "Afghaanse afghani"),
    "024": ("AON", "Angolan New Kwanza", "Nouveau kwanza angolais", "Neuer Kwanza",
            "Angolese nieuwe kwanza"),
    "031": ("AZM", "Azerbaijanian Manat", "Manat azerbaïdjanais", "Aserbaidschan-Manat",
            "Azerbeidzjaanse manat"),
    "040": ("ATS", "Austrian Schilling", "Schilling autrichien", "Österreichischer Schilling",
            "Oostenrijkse schilling"),
    "056": ("BEF", "Belgian Franc", "Franc belge", "Belgischer Franc", "Belgische frank"),
    "100": ("BGL", "Bulgarian Lev", "Lev bulgare", "Bulgarischer Lew", "Bulgaarse lev"),
    "196": ("CYP", "Cyprus Pound", "Livre cypriote", "Zypern-Pfund", "Cypriotisch pond"),
    "218": ("ECS", "Ecuador Sucre", "Sucre équatorien", "Ecuadorianischer Sucre",
            "Ecuadoraanse sucre"),
    "233": ("EEK", "Estonian Kroon", "Couronne estonienne", "Estnische Krone",
            "Estlandse kroon"),
    "246": ("FIM", "Finnish Markka", "Mark finlandais", "Finnmark", "Finse mark"),
    "250": ("FRF", "French Franc", "Franc français", "Französischer Franc", "Franse frank"),
    "268": ("GEK", "Georgian Coupon", "Coupon géorgien", "Georgischer Kupon-Lari",
            "Georgische coupon"),
    "276": ("DEM", "Deutsche Mark", "Mark allemand", "Deutsche Mark", "Duitse mark"),
    "288": ("GHC", "Ghana Cedi", "Cedi ghanéen", "Cedi", "Ghanese cedi"),
    "300": ("GRD", "Greek Drachma", "Drachme grecque", "Griechische Drachme", "Griekse drachme"),
    "372": ("IEP", "Irish Pound", "Livre irlandaise", "Irisches Pfund", "Iers pond"),
    "380": ("ITL", "Italian Lira", "Lire italienne", "Italienische Lira", "Italiaanse lire"),
    "428": ("LVL", "Latvian Lats", "Lats letton", "Lettischer Lats", "Letse lats"),
    "440": ("LTL", "Lithuanian Litas", "Litas lituanien", "Litauischer Litas", "Litouwse litas"),
    "442": ("LUF", "Luxembourg Franc", "Franc luxembourgeois", "Luxemburgischer Franc",
            "Luxemburgse frank"),
    "450": ("MGF", "Malagasy Franc", "Franc malgache", "Madagaskar-Franc",
            "Malagassische frank"),
    "470": ("MTL", "Maltese Lira", "Lire maltaise", "Maltesische Lira", "Maltese lire"),
    "478": ("MRO", "Ouguiya", "Ouguiya", "Ouguiya", "Mauritaanse ouguiya"),
    "508": ("MZM", "Mozambique Metical", "Metical mozambicain", "Metical",
            "Mozambikaanse metical"),
    "528": ("NLG", "Netherlands Guilder", "Florin néerlandais", "Holländischer Gulden",
            "Nederlandse gulden"),
    "620": ("PTE", "Portuguese Escudo", "Escudo portugais", "Portugiesischer Escudo",
            "Portugese escudo"),
    "642": ("ROL", "Romanian Leu", "Leu roumain", "Rumänischer Leu", "Roemeense leu"),
    "678": ("STD", "Dobra", "Dobra", "Dobra", "Santomese dobra"),
    "703": ("SKK", "Slovak Koruna", "Couronne slovaque", "Slowakische Krone",
            "Slowaakse kroon"),
    "705": ("SIT", "Slovenian Tolar", "Tolar slovène", "Slowenischer Tolar", "Sloveense tolar"),
    "716": ("ZWD", "Zimbabwe Dollar", "Dollar zimbabwéen", "Simbabwe-Dollar",
            "Zimbabwaanse dollar"),
    "724": ("ESP", "Spanish Peseta", "Peseta espagnole", "Spanische Peseta", "Spaanse peseta"),
    "736": ("SDD", "Sudanese Dinar", "Dinar soudanais", "Sudanesischer Dinar",
            "Soedanese dinar"),
    "740": ("SRG", "Suriname Guilder", "Florin surinamais", "Suriname-Gulden",
            "Surinaamse gulden"),
    "762": ("TJR", "Tajik Ruble", "Rouble tadjik", "Tadschikischer Rubel", "Tadzjiekse roebel"),
    "792": ("TRL", "Turkish Lira", "Livre turque", "Türkische Lira", "Turkse lira"),
    "795": ("TMM", "Turkmenistan Manat", "Manat turkmène", "Turkmenistan-Manat",
            "Turkmeense manat"),
    "810": ("RUR", "Russian Ruble", "Rouble russe", "Russischer Rubel", "Russische roebel"),
    "862": ("VEB", "Venezuelan Bolivar", "Bolivar vénézuélien", "Venezolanischer Bolívar",
            "Venezolaanse bolivar"),
    "891": ("YUM", "Yugoslav Dinar", "Dinar yougoslave", "Jugoslawischer Dinar",
            "Joegoslavische dinar"),
    "894": ("ZMK", "Zambian Kwacha", "Kwacha zambien", "Sambischer Kwacha",
            "Zambiaanse kwacha"),
    "974": ("BYR", "Belarussian Ruble", "Rouble biélorusse", "Weißrussischer Rubel",
            "Wit-Russische roebel"),
}


def load(name, key):
    with open(f"{ISO_JSON}/{name}.json", encoding="utf-8") as f:
        return json.load(f)[key]


def translator(domain, lang):
    if lang is None:
        return lambda text: text
    catalog = gettext.translation(domain, localedir=LOCALES, languages=[lang])._catalog

    def translate(text):
        return catalog.get(text) or text
    return translate


def has_translation(domain, lang, text):
    return lang is not None and text in gettext.translation(
        domain, localedir=LOCALES, languages=[lang])._catalog


def country_names(entry, lang):
    """The short name where iso-codes has one (and a translation of it), else the name."""
    common = entry.get("common_name")
    if common and (lang is None or has_translation("iso_3166-1", lang, common)):
        return translator("iso_3166-1", lang)(common)
    return translator("iso_3166-1", lang)(entry["name"])


def name_ids(codes, first, last_code=None):
    ordered = sorted(c for c in codes if c != last_code)
    if last_code is not None:
        ordered.append(last_code)
    return {code: first + i for i, code in enumerate(ordered)}


# Letters some translations use that windows-1252 lacks, and the spelling used instead.
CODE_PAGE_SPELLINGS = {"ł": "l", "Ł": "L"}


def cxx(text):
    text = "".join(CODE_PAGE_SPELLINGS.get(ch, ch) for ch in text)
    text.encode(CODE_PAGE)  # fails loudly on any other character the code page lacks
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main(out_path):
    countries = {e["numeric"]: e for e in load("iso_3166-1", "3166-1")}
    currencies = {e["numeric"]: e for e in load("iso_4217", "4217")}
    assert len(COUNTRY_CODES) == 239 and len(set(COUNTRY_CODES)) == 239
    assert len(CURRENCY_CODES) == 173 and len(set(CURRENCY_CODES)) == 173
    country_ids = name_ids(COUNTRY_CODES, 1)
    currency_ids = name_ids(CURRENCY_CODES, 241, LAST_CURRENCY)

    country_rows, currency_rows = [], []
    names = {lang: {} for lang, _ in LANGUAGES}
    for code in COUNTRY_CODES:
        if code in HISTORIC_COUNTRIES:
            a2, a3, *localised = HISTORIC_COUNTRIES[code]
        else:
            entry = countries[code]
            a2, a3 = entry["alpha_2"], entry["alpha_3"]
            localised = [country_names(entry, lang) for _, lang in LANGUAGES]
        country_rows.append((code, a2, a3, country_ids[code]))
        for (language, _), text in zip(LANGUAGES, localised):
            names[language][country_ids[code]] = text
    for code in CURRENCY_CODES:
        if code in HISTORIC_CURRENCIES:
            a3, *localised = HISTORIC_CURRENCIES[code]
        else:
            entry = currencies[code]
            a3 = entry["alpha_3"]
            localised = [translator("iso_4217", lang)(entry["name"]) for _, lang in LANGUAGES]
        currency_rows.append((code, a3, currency_ids[code]))
        for (language, _), text in zip(LANGUAGES, localised):
            names[language][currency_ids[code]] = text

    with open(out_path, "w", encoding="utf-8") as out:
        out.write("// ISO 3166 and ISO 4217 tables and their names, written by tools/gen_iso_data.py\n"
                  "// from Debian's iso-codes data (see the script for the withdrawn codes it adds).\n"
                  "// Do not edit by hand: change the script and run it again.\n\n"
                  "// NOLINTBEGIN\n"
                  "inline constexpr CountryRow kCountryRows[] = {\n")
        for code, a2, a3, ident in country_rows:
            out.write(f'    {{"{code}", "{a2}", "{a3}", {ident}}},\n')
        out.write("};\n\ninline constexpr CurrencyRow kCurrencyRows[] = {\n")
        for code, a3, ident in currency_rows:
            out.write(f'    {{"{code}", "{a3}", {ident}}},\n')
        out.write("};\n")
        for language, _ in LANGUAGES:
            out.write(f"\ninline constexpr SourceText k{language}IsoNames[] = {{\n")
            for ident in sorted(names[language]):
                out.write(f"    {{{ident}, u8{cxx(names[language][ident])}}},\n")
            out.write("};\n")
        out.write("// NOLINTEND\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "src/iso_data.inc")
