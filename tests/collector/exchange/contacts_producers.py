#!/usr/bin/python3
"""Writes contacts files as real producers write them, for test_contactproducers.

Run: /usr/bin/python3 contacts_producers.py FOLDER
Uses Debian's python3-vobject and Evolution's libebook-contacts through python3-gi
(gir1.2-ebookcontacts-1.2). Each file is named after its producer and what it shows.
"""

import os
import sys

import gi
import vobject

gi.require_version("EBookContacts", "1.2")
from gi.repository import EBookContacts  # noqa: E402

folder = sys.argv[1]


def write(name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def vobject_card(fn, family, given, lines=()):
    card = vobject.vCard()
    card.add("fn").value = fn
    card.add("n").value = vobject.vcard.Name(family=family, given=given)
    for name, value in lines:
        card.add(name).value = value
    return card.serialize()


# An emoji as the formatted name, the name in N.
write("vobject-emoji-fn.vcf",
      vobject_card("\U0001F382", "Kuchen", "Karl", [("bday", "1971-02-03")]).encode("utf-8"))

# Apple's year for "no year" without its mark, as a program that lost the mark writes it.
apple = vobject.vCard()
apple.add("fn").value = "Ohne Jahr"
apple.add("n").value = vobject.vcard.Name(family="Jahr", given="Ohne")
bday = apple.add("bday")
bday.value = "1604-03-03"
bday.params["VALUE"] = ["date"]
abdate = apple.add("x-abdate")
abdate.value = "1604-07-04"
abdate.group = "item1"
label = apple.add("x-ablabel")
label.value = "_$!<Anniversary>!$_"
label.group = "item1"
write("vobject-1604.vcf", apple.serialize().encode("utf-8"))

# A year alone beside a usable anniversary.
write("vobject-year-only.vcf",
      vobject_card("Jahr Allein", "Allein", "Jahr", [("bday", "1985"), ("anniversary", "2010-06-05")])
      .encode("utf-8"))

# UTF-16 without a byte order mark, little and big endian.
utf16 = vobject_card("Jürgen Müller", "Müller", "Jürgen", [("bday", "1965-07-30")])
write("vobject-utf16le.vcf", utf16.encode("utf-16-le"))
write("vobject-utf16be.vcf", utf16.encode("utf-16-be"))

# Evolution: a formatted name in base64 (ENCODING=b), the anniversary of its own.
vcard = EBookContacts.VCard.new()
attr = EBookContacts.VCardAttribute.new(None, "FN")
attr.add_param_with_value(EBookContacts.VCardAttributeParam.new("ENCODING"), "b")
name = "Jürgen Müller"
attr.add_value_decoded(name, len(name.encode("utf-8")))
vcard.add_attribute(attr)
for key, value in (("BDAY", "1985-03-04"), ("X-EVOLUTION-ANNIVERSARY", "2001-06-29")):
    attr = EBookContacts.VCardAttribute.new(None, key)
    attr.add_value(value)
    vcard.add_attribute(attr)
write("libebook-base64.vcf", vcard.to_string(getattr(EBookContacts.VCardFormat, "30")).encode("utf-8"))
