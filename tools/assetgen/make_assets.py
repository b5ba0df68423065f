#!/usr/bin/env python3
"""Writes the ride's models and pictures under assets/ (the output is committed).

    python3 tools/assetgen/make_assets.py

Every file is made from code here, so the same run gives the same bytes."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import guests  # noqa: E402
import house  # noqa: E402
import logo  # noqa: E402
import pictures  # noqa: E402

ASSETS = os.path.join(HERE, "..", "..", "assets")


def out(*parts):
    path = os.path.join(ASSETS, *parts)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


def main():
    for look in guests.LOOKS:
        guests.guest_file(look).save(out("models", "guests", look + ".gltf"))
    guests.moves_file().save(out("models", "guests", "moves.gltf"))
    house.house_file().save(out("models", "house", "party_room.gltf"))
    logo.wasp_file().save(out("models", "logo", "wasp.gltf"))
    logo.night_house_file().save(out("models", "logo", "night_house.gltf"))
    # Sprites of the ride: the dwell ring, the emotions and the confetti.
    for name, cv in (("dwell_ring", pictures.dwell_ring()), ("angry", pictures.angry_symbol()),
                     ("candy", pictures.candy_sprite()), ("confetti", pictures.confetti())):
        with open(out("textures", "ride", name + ".png"), "wb") as f:
            f.write(pictures.png_bytes(cv))
    with open(out("textures", "phone_face.png"), "wb") as f:
        f.write(pictures.png_bytes(pictures.phone_face()))


if __name__ == "__main__":
    main()
