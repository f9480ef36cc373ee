import React from "react";

export default function App() {
  const name = "world";
  return (
    <article>
      <p>
        Hello,
        {name}!
        How    are
        you?
      </p>
      <p>  leading and trailing  </p>
      <p>Fish &amp; chips &lt;3 &copy; &#169; &#x41;&nbsp;B &quot;q&quot; &hellip;</p>
      <p>
        {"  kept  "}   {name}   <b>bold</b>   text
      </p>
      {/* Attribute strings hold no line breaks or tabs here: the lowering turns
          them into spaces, which esbuild does not (the native tables cover it). */}
      <p title="one line" data-x="x" alt='single "double"'>x</p>
      <p>{`template ${name}`}</p>
      <p>Emoji 😀 and accents: éèê — „quotes“</p>
      <pre>{"line 1\nline 2"}</pre>
      <p>
        {/* a comment child */}
        after comment
      </p>
      <p>a{" "}b</p>
    </article>
  );
}
