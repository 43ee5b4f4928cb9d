package com.pomu.plus;

/** A host activity that offers none of the methods the game calls. */
public class BareActivity {
}
