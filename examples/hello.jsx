// A small module: imports, a class, an arrow, a template and JSX.
import { render } from "react-dom";

export class Greeter {
  #count = 0;
  constructor(name) {
    this.name = name ?? "world";
  }
  greet() {
    this.#count++;
    return `Hello, ${this.name}! (${this.#count})`;
  }
}

const App = ({ who }) => <p className="greeting">{new Greeter(who).greet()}</p>;

render(<App who="quarn" />, document.getElementById("root"));
