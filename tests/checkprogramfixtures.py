"""The program-file fixtures as pefile reads them: PE32 or PE32+ as named, and the collection
under MDB/_ in the language the fixture says, byte for byte.
    checkprogramfixtures.py PROGRAM_DIR COLLECTION.mdb"""
import os
import sys

import pefile

MAGIC = {"pe32": 0x10B, "pe32plus": 0x20B}


def resources(pe):
    found = {}
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        for name in kind.directory.entries:
            for language in name.directory.entries:
                entry = language.data.struct
                key = (str(kind.name), str(name.name), language.id)
                found[key] = pe.get_data(entry.OffsetToData, entry.Size)
    return found


def main(directory, collection_path):
    with open(collection_path, "rb") as f:
        collection = f.read()
    expected = {
        "collection": {("MDB", "_", 2052): collection},
        "english": {("MDB", "_", 1033): collection},
    }
    checked = 0
    for file in sorted(os.listdir(directory)):
        if not file.endswith(".exe"):
            continue
        stem, kind = file[: -len(".exe")].split("-")
        pe = pefile.PE(os.path.join(directory, file))
        assert pe.OPTIONAL_HEADER.Magic == MAGIC[kind], (file, hex(pe.OPTIONAL_HEADER.Magic))
        found = resources(pe)
        if stem == "other":
            # RCDATA is a numbered type: pefile names it None, with the number 10.
            assert list(found.values()) == [b"not the collection"], (file, found.keys())
        else:
            assert found == expected[stem], (file, found.keys())
        checked += 1
    assert checked == 4, checked
    print(f"{checked} program files checked")


if __name__ == "__main__":
    main(*sys.argv[1:])
