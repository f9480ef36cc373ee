import React from "react";

// Characters outside the Basic Multilingual Plane before elements on the same
// line: development columns count them twice.
const faces = ["😀", "😎"]; const First = () => <span>{faces[0]}</span>;
	const Tabbed = () => <i>tab</i>;
const Mixed = () => ["é€😀", <b key="b">mixed</b>, "𝒳", <u key="u">math</u>];

export default function App() {
  return (
    <div>
      <First /><Tabbed />{Mixed()}
      {"🎉"}<p>after emoji</p>
    </div>
  );
}
